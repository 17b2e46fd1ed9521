// A tap and a long press of a finger or a pen on a target: a press that
// ends within `longPressTime` and never moved farther than `slop` CSS
// pixels is a tap; one held still longer is a long press, at once, and no
// tap when it ends. A contextmenu that the browser sends for the press
// (as Android's does, while iPadOS sends none) opens no second menu.

  const longPressTime = 500;  // ms
  const slop = 10;            // CSS pixels
  function touchInput(target, { tap, longPress }) {
    let press = null;  // {id, x, y, timer, long}
    const cancel = () => {
      if (press) clearTimeout(press.timer);
      press = null;
    };
    const fire = () => {
      if (!press || press.long) return;
      clearTimeout(press.timer);
      press.long = true;
      longPress(press.x, press.y);
    };
    // The timer's end; a timer that ends late (the page was busy) may have
    // a lifted finger waiting in the queue: the input goes first.
    const held = () => {
      if (!press) return;
      if (performance.now() - press.at > 1.5 * longPressTime && !press.late) {
        press.late = true;
        press.timer = setTimeout(held, 50);
        return;
      }
      fire();
    };
    target.addEventListener("pointerdown", (event) => {
      if (event.pointerType === "mouse" || !event.isPrimary) return;
      cancel();
      press = { id: event.pointerId, x: event.clientX, y: event.clientY, long: false,
                at: performance.now(), late: false };
      press.timer = setTimeout(held, longPressTime);
    });
    target.addEventListener("pointermove", (event) => {
      if (!press || event.pointerId !== press.id || press.long) return;
      if (Math.hypot(event.clientX - press.x, event.clientY - press.y) > slop) cancel();
    });
    target.addEventListener("pointerup", (event) => {
      if (!press || event.pointerId !== press.id) return;
      const wasLong = press.long;
      cancel();
      if (!wasLong) tap();
      // The browser's own contextmenu for a long press may still follow.
      if (wasLong) suppressUntil = performance.now() + 1000;
    });
    target.addEventListener("pointercancel", (event) => {
      if (press && event.pointerId === press.id && press.long) {
        suppressUntil = performance.now() + 1000;
      }
      if (press && event.pointerId === press.id) cancel();
    });
    // Before any other listener: the browser's contextmenu for a press of
    // the finger is the long press itself.
    let suppressUntil = 0;
    window.addEventListener("contextmenu", (event) => {
      const fromPress = press !== null || performance.now() < suppressUntil;
      if (!fromPress) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      fire();
    }, true);
  }

export { touchInput };
