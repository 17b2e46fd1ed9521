// The live values' rule for figures that the model holds equal. The model
// keeps some of its values as 32-bit floats, so two values that it holds
// equal (the sum of a launch, a flight's spin after two bounces) differ by
// float rounding, some 5e-8 of their size. Each figure is first rounded to
// six significant digits, which that wander never crosses, and then to the
// digits that it is shown with: equal values show the same digits, also
// when they lie on a boundary of those digits (801.375 shown as 801.38).

// `value` as the model holds it, to six significant digits.
function steady(value) {
  return Number.isFinite(value) && value !== 0 ? Number(value.toPrecision(6)) : value;
}

export { steady };
