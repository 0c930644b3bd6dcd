// What the page itself says (loading, failures, notices about the saves), in the game's eleven
// languages, and which language that is: `language=` when the page was given one, else the
// first of the browser's languages (navigator.languages) that the game speaks. The language
// columns are the game's own (assets/data/lang.json); the page needs them before the game's
// files have arrived, so the choice of column is made here the way the game makes it.
'use strict';

window.BlockhopTexts = (function () {
  // key -> column -> text. A text may hold {0}, filled by say()'s value.
  const kTexts = {
    // Loading: the bar's line, and why the game cannot start, in place of the bar (loader.js).
    loading: {
      en: 'Loading…', jp: '読み込み中…', fr: 'Chargement…', de: 'Wird geladen…',
      it: 'Caricamento…', kr: '불러오는 중…', pt: 'Carregando…', es: 'Cargando…',
      ru: 'Загрузка…', c_tc: '載入中…', c_sc: '加载中…',
    },
    starting: {
      en: 'Starting…', jp: '起動中…', fr: 'Démarrage…', de: 'Wird gestartet…',
      it: 'Avvio…', kr: '시작하는 중…', pt: 'Iniciando…', es: 'Iniciando…',
      ru: 'Запуск…', c_tc: '啟動中…', c_sc: '启动中…',
    },
    noWebAssembly: {
      en: 'This browser cannot run the game: it has no WebAssembly, or it is turned off.',
      jp: 'このブラウザではゲームを実行できません。WebAssemblyに対応していないか、無効になっています。',
      fr: 'Ce navigateur ne peut pas lancer le jeu : WebAssembly y est absent ou désactivé.',
      de: 'Dieser Browser kann das Spiel nicht ausführen: WebAssembly fehlt oder ist ' +
          'ausgeschaltet.',
      it: 'Questo browser non può avviare il gioco: WebAssembly manca o è disattivato.',
      kr: '이 브라우저에서는 게임을 실행할 수 없습니다. WebAssembly가 없거나 꺼져 있습니다.',
      pt: 'Este navegador não consegue rodar o jogo: o WebAssembly está ausente ou desativado.',
      es: 'Este navegador no puede ejecutar el juego: no tiene WebAssembly o lo tiene desactivado.',
      ru: 'Этот браузер не может запустить игру: в нём нет WebAssembly или он отключён.',
      c_tc: '此瀏覽器無法執行遊戲：它不支援 WebAssembly，或已將其關閉。',
      c_sc: '此浏览器无法运行游戏：它不支持 WebAssembly，或已将其关闭。',
    },
    noSimd: {
      en: 'This browser cannot run the game: its WebAssembly is too old. ' +
          'Updating the browser should help.',
      jp: 'このブラウザではゲームを実行できません。WebAssemblyが古すぎます。' +
          'ブラウザを最新版に更新してください。',
      fr: 'Ce navigateur ne peut pas lancer le jeu : sa version de WebAssembly est trop ' +
          'ancienne. Mettez le navigateur à jour.',
      de: 'Dieser Browser kann das Spiel nicht ausführen: Seine WebAssembly-Version ist zu alt. ' +
          'Aktualisiere den Browser.',
      it: 'Questo browser non può avviare il gioco: la sua versione di WebAssembly è troppo ' +
          'vecchia. Aggiorna il browser.',
      kr: '이 브라우저에서는 게임을 실행할 수 없습니다. WebAssembly 버전이 너무 오래되었습니다. ' +
          '브라우저를 업데이트해 주세요.',
      pt: 'Este navegador não consegue rodar o jogo: a versão do WebAssembly dele é muito ' +
          'antiga. Atualize o navegador.',
      es: 'Este navegador no puede ejecutar el juego: su versión de WebAssembly es demasiado ' +
          'antigua. Actualiza el navegador.',
      ru: 'Этот браузер не может запустить игру: его версия WebAssembly слишком старая. ' +
          'Обновите браузер.',
      c_tc: '此瀏覽器無法執行遊戲：它的 WebAssembly 版本太舊。請更新瀏覽器。',
      c_sc: '此浏览器无法运行游戏：它的 WebAssembly 版本太旧。请更新浏览器。',
    },
    noCanvas: {
      en: 'This browser cannot run the game: it cannot draw on the page.',
      jp: 'このブラウザではゲームを実行できません。ページに絵を描画できません。',
      fr: 'Ce navigateur ne peut pas lancer le jeu : il ne sait pas dessiner dans la page.',
      de: 'Dieser Browser kann das Spiel nicht ausführen: Er kann auf der Seite nichts zeichnen.',
      it: 'Questo browser non può avviare il gioco: non riesce a disegnare nella pagina.',
      kr: '이 브라우저에서는 게임을 실행할 수 없습니다. 페이지에 그림을 그릴 수 없습니다.',
      pt: 'Este navegador não consegue rodar o jogo: ele não consegue desenhar na página.',
      es: 'Este navegador no puede ejecutar el juego: no puede dibujar en la página.',
      ru: 'Этот браузер не может запустить игру: он не умеет рисовать на странице.',
      c_tc: '此瀏覽器無法執行遊戲：它無法在網頁上繪圖。',
      c_sc: '此浏览器无法运行游戏：它无法在网页上绘图。',
    },
    notArrived: {
      en: 'The game did not finish downloading. Check your connection and try again.',
      jp: 'ゲームのダウンロードが完了しませんでした。接続を確認して、もう一度お試しください。',
      fr: 'Le téléchargement du jeu n’a pas abouti. Vérifiez votre connexion et réessayez.',
      de: 'Das Spiel wurde nicht vollständig heruntergeladen. Prüfe deine Verbindung und ' +
          'versuche es noch einmal.',
      it: 'Il download del gioco non è stato completato. Controlla la connessione e riprova.',
      kr: '게임을 끝까지 내려받지 못했습니다. 연결 상태를 확인한 뒤 다시 시도해 주세요.',
      pt: 'O download do jogo não terminou. Verifique sua conexão e tente novamente.',
      es: 'La descarga del juego no se completó. Comprueba tu conexión y vuelve a intentarlo.',
      ru: 'Игра загрузилась не полностью. Проверьте подключение и попробуйте ещё раз.',
      c_tc: '遊戲未能下載完成。請檢查網路連線後再試一次。',
      c_sc: '游戏未能下载完成。请检查网络连接后重试。',
    },
    couldNotStart: {
      en: 'Something went wrong while the game was starting. Reloading the page may help.',
      jp: 'ゲームの起動中に問題が発生しました。ページを再読み込みしてみてください。',
      fr: 'Un problème est survenu au lancement du jeu. Rechargez la page pour réessayer.',
      de: 'Beim Starten des Spiels ist etwas schiefgelaufen. Lade die Seite neu.',
      it: 'Qualcosa è andato storto durante l’avvio del gioco. Prova a ricaricare la pagina.',
      kr: '게임을 시작하는 중에 문제가 생겼습니다. 페이지를 새로 고쳐 보세요.',
      pt: 'Algo deu errado ao iniciar o jogo. Tente recarregar a página.',
      es: 'Algo salió mal al iniciar el juego. Prueba a volver a cargar la página.',
      ru: 'При запуске игры что-то пошло не так. Попробуйте перезагрузить страницу.',
      c_tc: '遊戲啟動時發生問題。請試著重新載入網頁。',
      c_sc: '游戏启动时出现问题。请尝试重新加载页面。',
    },
    retry: {
      en: 'Retry', jp: '再試行', fr: 'Réessayer', de: 'Erneut versuchen', it: 'Riprova',
      kr: '다시 시도', pt: 'Tentar novamente', es: 'Reintentar', ru: 'Повторить', c_tc: '重試',
      c_sc: '重试',
    },
    reload: {
      en: 'Reload', jp: '再読み込み', fr: 'Recharger', de: 'Neu laden', it: 'Ricarica',
      kr: '새로 고침', pt: 'Recarregar', es: 'Recargar', ru: 'Перезагрузить', c_tc: '重新載入',
      c_sc: '重新加载',
    },
    // Saves: what the page tells the player about keeping their progress in this browser.
    savesOff: {
      en: 'This browser isn’t keeping your progress (its storage is off or unavailable). You can play, but nothing will be saved when you leave.',
      jp: 'このブラウザーでは進行状況を保存できません（ストレージが無効か利用できません）。プレイはできますが、ページを閉じると記録は残りません。',
      fr: 'Ce navigateur ne conserve pas votre progression (son stockage est désactivé ou indisponible). Vous pouvez jouer, mais rien ne sera sauvegardé après votre départ.',
      de: 'Dieser Browser speichert deinen Fortschritt nicht (sein Speicher ist deaktiviert oder nicht verfügbar). Du kannst spielen, aber wenn du gehst, ist nichts gespeichert.',
      it: 'Questo browser non conserva i tuoi progressi (la memoria è disattivata o non disponibile). Puoi giocare, ma quando esci non verrà salvato nulla.',
      kr: '이 브라우저에서는 진행 상황을 저장할 수 없습니다(저장소가 꺼져 있거나 사용할 수 없음). 플레이는 할 수 있지만 페이지를 떠나면 아무것도 남지 않습니다.',
      pt: 'Este navegador não está salvando seu progresso (o armazenamento está desativado ou indisponível). Você pode jogar, mas nada será salvo quando sair.',
      es: 'Este navegador no guarda tu progreso (su almacenamiento está desactivado o no disponible). Puedes jugar, pero no se guardará nada al salir.',
      ru: 'Этот браузер не сохраняет ваш прогресс (хранилище отключено или недоступно). Играть можно, но после выхода ничего не сохранится.',
      c_tc: '此瀏覽器無法保存你的進度（儲存空間已停用或無法使用）。你仍可遊玩，但離開後不會保留任何紀錄。',
      c_sc: '此浏览器无法保存你的进度（存储已停用或不可用）。你仍可以游玩，但离开后不会保留任何记录。',
    },
    savesFull: {
      en: 'Your progress can’t be saved right now: this browser’s storage for the game is full. The game will keep trying.',
      jp: 'ブラウザーのストレージがいっぱいのため、今は進行状況を保存できません。保存は自動で再試行されます。',
      fr: 'Impossible d’enregistrer votre progression pour le moment : l’espace de stockage du navigateur est plein. Le jeu va réessayer.',
      de: 'Dein Fortschritt kann gerade nicht gespeichert werden: Der Speicher des Browsers für das Spiel ist voll. Das Spiel versucht es weiter.',
      it: 'Al momento non è possibile salvare i tuoi progressi: la memoria del browser per il gioco è piena. Il gioco continuerà a riprovare.',
      kr: '브라우저 저장 공간이 가득 차서 지금은 진행 상황을 저장할 수 없습니다. 게임이 계속 다시 시도합니다.',
      pt: 'Não foi possível salvar seu progresso agora: o armazenamento do navegador para o jogo está cheio. O jogo vai continuar tentando.',
      es: 'Ahora mismo no se puede guardar tu progreso: el almacenamiento del navegador para el juego está lleno. El juego seguirá intentándolo.',
      ru: 'Сейчас не удаётся сохранить прогресс: хранилище браузера для игры заполнено. Игра продолжит попытки.',
      c_tc: '瀏覽器的儲存空間已滿，目前無法保存你的進度。遊戲會持續重試。',
      c_sc: '浏览器的存储空间已满，目前无法保存你的进度。游戏会继续重试。',
    },
    savesFailing: {
      en: 'Your progress can’t be saved right now. The game will keep trying.',
      jp: '今は進行状況を保存できません。保存は自動で再試行されます。',
      fr: 'Impossible d’enregistrer votre progression pour le moment. Le jeu va réessayer.',
      de: 'Dein Fortschritt kann gerade nicht gespeichert werden. Das Spiel versucht es weiter.',
      it: 'Al momento non è possibile salvare i tuoi progressi. Il gioco continuerà a riprovare.',
      kr: '지금은 진행 상황을 저장할 수 없습니다. 게임이 계속 다시 시도합니다.',
      pt: 'Não foi possível salvar seu progresso agora. O jogo vai continuar tentando.',
      es: 'Ahora mismo no se puede guardar tu progreso. El juego seguirá intentándolo.',
      ru: 'Сейчас не удаётся сохранить прогресс. Игра продолжит попытки.',
      c_tc: '目前無法保存你的進度。遊戲會持續重試。',
      c_sc: '目前无法保存你的进度。游戏会继续重试。',
    },
    savesKeptAgain: {
      en: 'Your progress is being saved again.',
      jp: '進行状況の保存が再開されました。',
      fr: 'Votre progression est de nouveau enregistrée.',
      de: 'Dein Fortschritt wird wieder gespeichert.',
      it: 'I tuoi progressi vengono di nuovo salvati.',
      kr: '진행 상황이 다시 저장되고 있습니다.',
      pt: 'Seu progresso voltou a ser salvo.',
      es: 'Tu progreso vuelve a guardarse.',
      ru: 'Прогресс снова сохраняется.',
      c_tc: '已恢復保存你的進度。',
      c_sc: '已恢复保存你的进度。',
    },
    tabNotWriter: {
      en: 'Blockhop is open in another tab: this tab plays without saving. To save here, close the other tab and reload this one.',
      jp: 'Blockhopは別のタブで開かれています。このタブでは保存されません。ここで保存するには、もう一方のタブを閉じてからこのタブを再読み込みしてください。',
      fr: 'Blockhop est ouvert dans un autre onglet : cet onglet joue sans sauvegarder. Pour sauvegarder ici, fermez l’autre onglet et rechargez celui-ci.',
      de: 'Blockhop ist in einem anderen Tab geöffnet: In diesem Tab wird ohne Speichern gespielt. Um hier zu speichern, schließe den anderen Tab und lade diesen neu.',
      it: 'Blockhop è aperto in un’altra scheda: in questa si gioca senza salvare. Per salvare qui, chiudi l’altra scheda e ricarica questa.',
      kr: 'Blockhop이 다른 탭에서 열려 있습니다. 이 탭에서는 저장되지 않습니다. 여기에서 저장하려면 다른 탭을 닫고 이 탭을 새로고침하세요.',
      pt: 'O Blockhop está aberto em outra aba: nesta aba, o jogo não é salvo. Para salvar aqui, feche a outra aba e recarregue esta.',
      es: 'Blockhop está abierto en otra pestaña: en esta se juega sin guardar. Para guardar aquí, cierra la otra pestaña y vuelve a cargar esta.',
      ru: 'Blockhop открыт в другой вкладке: в этой вкладке прогресс не сохраняется. Чтобы сохранять здесь, закройте другую вкладку и перезагрузите эту.',
      c_tc: 'Blockhop 已在另一個分頁開啟：此分頁的遊玩不會保存。若要在這裡保存，請關閉另一個分頁並重新載入此分頁。',
      c_sc: 'Blockhop 已在另一个标签页中打开：此标签页的游玩不会保存。要在这里保存，请关闭另一个标签页并重新加载此标签页。',
    },
    tabTakenOver: {
      en: 'Blockhop was opened in another tab, which now keeps the saves: this tab plays on without saving.',
      jp: 'Blockhopが別のタブで開かれ、保存はそちらで行われるようになりました。このタブでは保存せずにプレイを続けます。',
      fr: 'Blockhop a été ouvert dans un autre onglet, qui enregistre désormais la progression : cet onglet continue sans sauvegarder.',
      de: 'Blockhop wurde in einem anderen Tab geöffnet, der jetzt speichert: In diesem Tab geht es ohne Speichern weiter.',
      it: 'Blockhop è stato aperto in un’altra scheda, che ora salva i progressi: in questa si continua a giocare senza salvare.',
      kr: 'Blockhop이 다른 탭에서 열려 이제 그 탭에서 저장합니다. 이 탭에서는 저장 없이 계속 플레이합니다.',
      pt: 'O Blockhop foi aberto em outra aba, que agora salva o progresso: nesta aba, você continua jogando sem salvar.',
      es: 'Blockhop se ha abierto en otra pestaña, que ahora guarda el progreso: en esta sigues jugando sin guardar.',
      ru: 'Blockhop открыт в другой вкладке, и теперь прогресс сохраняется там: в этой вкладке игра продолжается без сохранения.',
      c_tc: 'Blockhop 已在另一個分頁開啟，進度改由該分頁保存：此分頁將繼續遊玩，但不會保存。',
      c_sc: 'Blockhop 已在另一个标签页中打开，进度改由该标签页保存：此标签页将继续游玩，但不会保存。',
    },
    saveDamaged: {
      en: 'Your saved progress was damaged. Everything that could still be read has been kept.',
      jp: '保存データが破損していました。読み取れた分はすべて引き継がれています。',
      fr: 'Votre sauvegarde était endommagée. Tout ce qui pouvait encore être lu a été conservé.',
      de: 'Dein Spielstand war beschädigt. Alles, was sich noch lesen ließ, wurde übernommen.',
      it: 'Il tuo salvataggio era danneggiato. Tutto ciò che era ancora leggibile è stato conservato.',
      kr: '저장된 진행 데이터가 손상되었습니다. 읽을 수 있는 내용은 모두 보존했습니다.',
      pt: 'Seu progresso salvo estava danificado. Tudo o que ainda podia ser lido foi mantido.',
      es: 'Tu partida guardada estaba dañada. Se ha conservado todo lo que aún se podía leer.',
      ru: 'Сохранение было повреждено. Всё, что удалось прочитать, сохранено.',
      c_tc: '你的存檔已損壞，仍可讀取的部分已全部保留。',
      c_sc: '你的存档已损坏，仍可读取的部分已全部保留。',
    },
  };

  // The game's column for a language tag, or null for a language it does not speak. Chinese
  // needs its script or region to say which of the two.
  function columnFor(tag) {
    const tags = String(tag).toLowerCase().split(/[-_]/);
    const simple = { en: 'en', fr: 'fr', de: 'de', it: 'it', ja: 'jp', ko: 'kr', pt: 'pt',
                     ru: 'ru', es: 'es' };
    if (simple[tags[0]]) return simple[tags[0]];
    if (tags[0] !== 'zh') return null;
    const rest = tags.slice(1);
    const has = (...any) => rest.some((t) => any.includes(t));
    if (has('hant')) return 'c_tc';
    if (has('hans')) return 'c_sc';
    if (has('tw', 'hk', 'mo')) return 'c_tc';
    if (has('cn', 'sg')) return 'c_sc';
    return null;
  }

  // The tag to give the game: the first of the browser's languages it speaks, else the first.
  function deviceLanguage() {
    const tags = (navigator.languages && navigator.languages.length > 0)
      ? navigator.languages : [navigator.language || 'en'];
    return tags.find((tag) => columnFor(tag) !== null) ?? tags[0];
  }

  let column = columnFor(deviceLanguage()) ?? 'en';

  return {
    columnFor,
    deviceLanguage,
    // The page's texts follow `tag` from now on (the page's `language=`).
    setLanguage(tag) { column = columnFor(tag) ?? 'en'; },
    get column() { return column; },
    // The text `key` in the page's language, its {0} filled with `value`.
    say(key, value) {
      const entry = kTexts[key];
      if (!entry) throw new Error(`blockhop: the page has no text "${key}"`);
      const text = entry[column] ?? entry.en;
      return value === undefined ? text : text.replace('{0}', String(value));
    },
  };
})();
