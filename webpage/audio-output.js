// The game's sound on the page: SDL's audio device (its browser backend, as patched by
// scripts/web-deps-libsdl2.patch) opens its output here through Module.openAudioOutput. The
// output is an AudioWorkletNode (audio-worklet.js) playing blocks of samples that this thread
// makes through SDL's callback, from a timer and at every animation frame, so that about
// kLeadSeconds of sound is always queued ahead of the speakers. A browser without AudioWorklet
// (or a page that is not a secure context) plays without sound. A hidden page suspends the
// sound (lifecycle.js): nothing is played or made until it shows again, so songs go on from
// where they were. `stats()` is window.blockhop.audio.
'use strict';

window.BlockhopAudio = (function () {
  // Sound kept queued ahead of the speakers: it covers a long frame or a late timer.
  const kLeadSeconds = 0.1;
  // The feeding timer's period, beside the feed at every animation frame.
  const kFeedTimerMs = 20;

  let output = null;  // the open output, once SDL has opened its device
  let hidden = false;
  let silentWhy = null;  // why the game plays without sound, when it does
  // The main thread's time spent making blocks, over the animation frames since the output
  // started.
  const feeding = { ms: 0, frames: 0, longestMs: 0, frameMs: 0 };

  // Seconds of sound queued ahead of the speakers: what was posted, less what the worklet last
  // said it had played and what the context has played since.
  function lead(out) {
    const rate = out.context.sampleRate;
    const report = out.report;
    const played = report ?
        report.played + Math.max(0, out.context.currentTime - report.time) * rate : 0;
    return Math.max(0, out.postedFrames - played) / rate;
  }

  // Makes blocks until the lead is reached. The lowest lead seen while the sound plays is kept.
  function feed() {
    const out = output;
    if (!out || !out.node || hidden) return;
    const start = performance.now();
    const before = lead(out);
    if (out.report && out.context.state === 'running') {
      out.lowestLead = Math.min(out.lowestLead, before);
    }
    let queued = before;
    while (queued < kLeadSeconds) {
      const posted = out.postedFrames;
      out.produce();
      if (out.postedFrames === posted) break;  // the device made nothing (closed meanwhile)
      queued = lead(out);
    }
    feeding.frameMs += performance.now() - start;
  }

  function onAnimationFrame() {
    if (!output || output.closed) return;
    feed();
    if (output.node && !hidden) {
      feeding.ms += feeding.frameMs;
      feeding.longestMs = Math.max(feeding.longestMs, feeding.frameMs);
      ++feeding.frames;
    }
    feeding.frameMs = 0;
    requestAnimationFrame(onAnimationFrame);
  }

  // Events that let a page start its sound (user activation). A touch activates at its end, so
  // the first tap on a phone starts the sound too (emscripten's own resume listens at touchstart,
  // which the browser refuses).
  const kGestures = ['touchend', 'pointerup', 'mousedown', 'keydown'];

  // Resumes `out`'s context at the first gesture while the page is visible, until it runs.
  function resumeAtGesture(out) {
    const onGesture = () => {
      if (out.closed || out.context.state === 'running') {
        for (const name of kGestures) window.removeEventListener(name, onGesture, true);
        return;
      }
      if (!hidden && out.context.state === 'suspended') out.context.resume();
    };
    for (const name of kGestures) window.addEventListener(name, onGesture, true);
  }

  function playSilently(why) {
    silentWhy = why;
    console.warn(`AUDIO: ${why}; the game plays without sound`);
  }

  // Starts the worklet on `out`'s context and the feeding once its node is there.
  function startNode(out) {
    out.context.audioWorklet.addModule(window.BlockhopFileUrl('audio-worklet.js')).then(() => {
      if (out.closed) return;
      out.node = new AudioWorkletNode(out.context, 'blockhop-output', {
        numberOfInputs: 0,
        outputChannelCount: [out.channels],
        processorOptions: { channels: out.channels },
      });
      out.node.port.onmessage = (event) => { out.report = event.data; };
      out.node.connect(out.context.destination);
      resumeAtGesture(out);
      if (hidden) suspend();
      out.timer = setInterval(feed, kFeedTimerMs);
      requestAnimationFrame(onAnimationFrame);
      feed();
    }, (error) => {
      if (!out.closed) playSilently(`the sound's worklet could not start (${error})`);
    });
  }

  // SDL's device opens its output: `produce()` has SDL make one block of `framesPerBlock`
  // frames, which it hands to push() as interleaved floats.
  function open(context, channels, framesPerBlock, produce) {
    const out = {
      context, channels, framesPerBlock, produce, node: null, report: null, timer: 0,
      postedFrames: 0, postedBlocks: 0, lowestLead: Infinity, closed: false,
      resumeOnShow: false,
    };
    output = out;
    if (!context.audioWorklet || typeof AudioWorkletNode === 'undefined') {
      playSilently('this browser has no AudioWorklet (or the page is not a secure context)');
    } else {
      startNode(out);
    }
    return {
      // SDL hands push() whole frames of this many channels.
      channels,
      // A view on the game's memory, copied before it is posted.
      push(samples) {
        if (out.closed || !out.node) return;
        const block = samples.slice();
        out.postedFrames += block.length / out.channels;
        ++out.postedBlocks;
        out.node.port.postMessage(block, [block.buffer]);
      },
      close() {
        out.closed = true;
        clearInterval(out.timer);
        if (out.node) out.node.disconnect();
      },
    };
  }

  // The page is hidden: the sound stops where it is.
  function suspend() {
    hidden = true;
    const out = output;
    if (out && out.node && out.context.state === 'running') {
      out.resumeOnShow = true;
      out.context.suspend();
    }
  }

  // The page shows again: the sound goes on, if it was playing when it was hidden.
  function resume() {
    hidden = false;
    const out = output;
    if (out && out.resumeOnShow) {
      out.resumeOnShow = false;
      out.context.resume();
    }
  }

  // What the sound is doing, for scripts driving the page (window.blockhop.audio).
  function stats() {
    const out = output;
    const report = out && out.report;
    let state = 'off';
    if (silentWhy) state = 'silent';
    else if (out && !out.node) state = 'starting';
    else if (out) state = out.context.state;
    return {
      state,
      silentWhy,
      sampleRate: out ? out.context.sampleRate : null,
      framesPerBlock: out ? out.framesPerBlock : null,
      blocksPosted: out ? out.postedBlocks : 0,
      blocksPlayed: report ? report.blocksPlayed : 0,
      underflows: report ? report.underflows : 0,
      silentMs: report ? (1000 * report.silentFrames) / out.context.sampleRate : 0,
      leadMs: out && out.node ? 1000 * lead(out) : 0,
      lowestLeadMs: out && Number.isFinite(out.lowestLead) ? 1000 * out.lowestLead : null,
      feedMsPerFrame: feeding.frames > 0 ? feeding.ms / feeding.frames : 0,
      longestFeedMs: feeding.longestMs,
    };
  }

  return { open, suspend, resume, stats };
})();
