// The page's clock in a test's hands, for timings that a busy machine must
// not decide: manualClock runs in the page before its scripts (openPage's
// beforeLoad). From hold() on, performance.now() stands still and every
// timer set waits until advance(ms) moves the clock on and fires those
// that come due, in order; pending() counts the timers waiting; release()
// gives the page its own clock again, the timers waiting set on it for
// what they had left.
export function manualClock() {
  const realSetTimeout = window.setTimeout.bind(window);
  const realClearTimeout = window.clearTimeout.bind(window);
  const realNow = performance.now.bind(performance);
  const timers = new Map();  // id: {due, f, args}, in the order set
  const moved = new Map();   // id: the browser's id of a timer set on release
  let held = false;
  let now = 0;
  let nextId = 1e9;  // apart from the browser's own
  window.setTimeout = (f, delay = 0, ...args) => {
    if (!held) return realSetTimeout(f, delay, ...args);
    timers.set(nextId, { due: now + Math.max(0, Number(delay) || 0), f, args });
    return nextId++;
  };
  window.clearTimeout = (id) => {
    if (timers.delete(id)) return;
    realClearTimeout(moved.has(id) ? moved.get(id) : id);
    moved.delete(id);
  };
  performance.now = () => (held ? now : realNow());
  window.__clock = {
    hold() {
      now = realNow();
      held = true;
    },
    advance(ms) {
      const until = now + ms;
      for (;;) {
        let first;
        for (const [id, t] of timers) {
          if (t.due <= until && (first === undefined || t.due < timers.get(first).due)) first = id;
        }
        if (first === undefined) break;
        const { due, f, args } = timers.get(first);
        timers.delete(first);
        now = due;
        f(...args);
      }
      now = until;
    },
    pending: () => timers.size,
    held: () => held,
    release() {
      held = false;
      for (const [id, t] of timers) {
        moved.set(id, realSetTimeout(() => {
          moved.delete(id);
          t.f(...t.args);
        }, Math.max(0, t.due - now)));
      }
      timers.clear();
    },
  };
}

// A call of the clock of `page`: clock(page, 'advance', 100).
export const clock = (page, call, ...args) =>
  page.tab.evaluate((f, a) => window.__clock[f](...a), call, args);
