// The live energies as the panel shows them. Those that the model holds
// equal (the sum and the shares along and across the floor over a launch,
// and in flight the horizontal and the spin energy of every second flight)
// are shown from the moment that holds them exactly, the readouts' steady_
// figures: the model keeps some of its values as 32-bit floats, so values
// that it holds equal differ by float rounding, and a figure on a boundary
// of its digits would flicker.

// The energies' texts of readouts `r`, each to its digits by `fixed`
// (value, decimals).
function energyTexts(r, fixed) {
  return {
    horizontal: fixed(r.steady_horizontal, 3), spin: fixed(r.steady_spin, 3),
    grip: fixed(r.grip, 3), vertical: fixed(r.vertical, 3), squeeze: fixed(r.squeeze, 3),
    total: fixed(r.steady_total, 2), along: fixed(r.steady_along, 4),
    across: fixed(r.steady_across, 3),
  };
}

export { energyTexts };
