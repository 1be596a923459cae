#pragma once

// Rounding of figures as the user reads them.
class DecimalRound {
public:
    // `value` to `decimals` places, halves away from zero; the nudge keeps a half written in
    // binary just below it (0.15, 1.005) rounding up.
    static double halfAwayFromZero(double value, int decimals);
};
