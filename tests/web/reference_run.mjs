// Steps of the reference ball (the page at its defaults, at the start-up
// speed) as the page's figures and the trace tool's rows number them: step
// n is the state after n steps from the launch.

// One bounce, from the launch to the take-off: the trace tool's run when it
// is given no --steps.
export const bounceSteps = 2347;
// The first step in contact with the floor: the first row of phase 2 that
// `quindarvex-trace` prints. The lessons' links open on it.
export const impactStep = 2331;
export const lastFlightStep = impactStep - 1;
// Back in flight: the bounce ends with its take-off.
export const takeOffStep = bounceSteps;
// The middle of the contact, where the grip is largest.
export const midContactStep = (impactStep + takeOffStep) / 2;
// Two bounces: the second take-off.
export const twoBounceSteps = 2 * bounceSteps;
