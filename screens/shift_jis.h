// The game's texts are written here in UTF-8 and handed to the kit as the
// Shift-JIS bytes its fonts expect, converted once per text.
#pragma once

// For string literals only: the result is cached by the literal's address and
// lives for the whole run. A text with no Shift-JIS form becomes "" (logged).
const char* ShiftJis(const char* utf8Literal);

// A text the player reads, in the player's language (the Japanese literal is
// the catalogue's key), as Shift-JIS. The context names the font that draws
// it ("funwari-round_s120", "default font"), optionally followed by "|" and a
// note where one Japanese text needs two translations; the build checks every
// translation against that font. Valid until the language changes.
const char* Translated(const char* context, const char* utf8Literal);

// A file name the language may replace (a picture with words in it), in the
// context "file"; UTF-8, as the kit's file functions take it.
const char* TranslatedPath(const char* context, const char* path);
