// A hidden page (another tab, the phone's home screen, a page left for the next one) stops the
// game: no frames, no game time and no sound (audio-output.js). Shown again, it goes on from
// where it was: the time it was hidden counts as none, so the game does not run catch-up steps.
'use strict';

(function () {
  // The game's side (WebMain.cpp), once it runs; a game starting on a hidden page sees so itself.
  const game = (name) => {
    if (window.Module && window.Module.calledRun) window.Module[name]();
  };

  function hide() {
    window.BlockhopAudio.suspend();
    game('_blockhop_hide');
  }

  function show() {
    game('_blockhop_show');
    window.BlockhopAudio.resume();
  }

  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') hide();
    else show();
  });
  // A page kept in the back-forward cache is hidden by pagehide and comes back by pageshow.
  window.addEventListener('pagehide', hide);
  window.addEventListener('pageshow', () => {
    if (document.visibilityState !== 'hidden') show();
  });
})();
