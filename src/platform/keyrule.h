#pragma once
// The key rules a field can have, apart from the widgets that apply them
// (platform/entryrules.h), so UI-free field descriptions can name them.

namespace lm {

// What a field lets through. Enter, Backspace, Tab and other control keys
// always pass; these rules judge typed characters only.
enum class KeyRule {
    Any,            // every key
    Numeric,        // "-", ".", "/" and the digits (the screens' mode 0)
    Capitals,       // "A" to "Z" (mode 1; small letters are dropped)
    CapitalsDigits, // "-", "0" to "9", "A" to "Z" (mode 2)
    Digits,         // "0" to "9"
    Decimal,        // digits and one decimal point
    SignedDecimal,  // digits, one decimal point and a leading minus
    Date,           // digits and "/"
    Phone,          // digits, "(", ")", "-" and blanks
    NoTyping,       // every typed key dropped: the value is picked from a list
                    // (an open combo list still gets its keys)
    Upper,          // every typed letter becomes its capital
};

} // namespace lm
