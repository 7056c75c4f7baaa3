// The game's texts are written here in UTF-8 and handed to the kit as the
// Shift-JIS bytes its fonts expect, converted once per text.
#pragma once

// For string literals only: the result is cached by the literal's address and
// lives for the whole run. A text with no Shift-JIS form becomes "" (logged).
const char* ShiftJis(const char* utf8Literal);
