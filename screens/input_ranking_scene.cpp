/*
 * Lets the player enter a name and registers it with the score. Text typed on a real keyboard
 * passes through Type, which checks each character; the pad moves a cursor over the letters grid
 * and appends the cell under it. Both feed name, which holds Shift-JIS bytes and stays within
 * kNameMax. The Move methods keep the cursor on a filled cell or on OK, and Confirm stores the
 * result and moves on to the ranking.
 */
#include "screens/input_ranking_scene.h"

#include <algorithm>
#include <string_view>

#include "app/pad_state.h"
#include "kit/kit.h"
#include "kit/text/text_codec.h"
#include "ranking/ranking_format.h"
#include "ranking/ranking_table.h"
#include "screens/draw_ranking.h"
#include "screens/screen_draw.h"
#include "screens/shift_jis.h"

const SceneFiles<InputRankingScene> InputRankingScene::kFiles = {
    {SceneFile<InputRankingScene>::kFont, "Resource/Fonts/funwari-round.dft",
     [](InputRankingScene& s) { return &s.textFont; }},
    {SceneFile<InputRankingScene>::kPicture, "Resource/Images/Scene/title.png",
     [](InputRankingScene& s) { return &s.image; }},
    {SceneFile<InputRankingScene>::kSound, "Resource/Sounds/SE/enter.mp3",
     [](InputRankingScene& s) { return &s.enterSe; }},
};

InputRankingScene::InputRankingScene(int score) : score(score) {
    LoadRanking();
    LoadSceneFiles(*this, kFiles);
    // Typed text is taken only while this scene lives; the destructor switches it off again.
    SetTextInputEnabled(1);
}

InputRankingScene::~InputRankingScene() {
    SetTextInputEnabled(0);
    ReleaseSceneFiles(*this, kFiles);
}
// Row 4 holds only the digits (columns 0..9) and OK (column 11); the moves
// step around its empty cells.
void InputRankingScene::MoveUp() {
    // Going up from row 0 wraps to the bottom. Column 10 has nothing in row 4 and stops at row 3;
    // column 12 slides to OK in column 11.
    if (--row >= 0) return;
    if (column == 10) {
        row = 3;
    } else {
        row = 4;
        if (column == 12) column = 11;
    }
}

void InputRankingScene::MoveDown() {
    if (++row <= 3) return;
    // A row above 4 means the cursor left row 4 and wraps to the top. From row 3, column 12 goes
    // to OK, and a further step down arrives at row 0 in column 11, not 12.
    if (column == 10 || row > 4)
        row = 0;
    else if (column == 12)
        column = 11;
}

void InputRankingScene::MoveRight() {
    ++column;
    // In row 4 the step from 9 skips the empty column 10 to OK, and the step past OK wraps to 0.
    // The other rows wrap after column 12.
    if (column == 10 && row > 3)
        column = 11;
    else if ((column > 11 && row == 4) || column > 12)
        column = 0;
}

// Mirrors MoveRight: from column 0 to 12, or to OK in row 4, and from OK over the gap to 9.
void InputRankingScene::MoveLeft() {
    const int before = column--;
    if (column < 0)
        column = row <= 3 ? 12 : 11;
    else if (before == 11 && row == 4)
        column = 9;
}

// A Shift-JIS lead byte starts a character of two bytes.
static bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void InputRankingScene::DeleteLast() {
    size_t last = 0;
    // The walk starts at the front because a second byte can look like a lead byte or a letter
    // when read from the back. For 41 82 A0 last goes 0, then 1, and the erase leaves 41. A lead
    // byte with nothing after it counts as one.
    for (size_t at = 0; at < name.size(); at += IsLeadByte(name[at]) && at + 1 < name.size() ? 2 : 1) last = at;
    if (!name.empty()) name.erase(last);
}

void InputRankingScene::Type(const char* utf8) {
    for (const char* at = utf8; *at;) {
        if (*at == '\b') {
            DeleteLast();
            ++at;
            continue;
        }
        // Adds the continuation bytes to the first one; E3 81 82 gives 3. The closing zero is not
        // a continuation byte and ends the count.
        size_t length = 1;
        while ((static_cast<unsigned char>(at[length]) & 0xC0) == 0x80) ++length;
        std::string bytes;
        const bool encoded = kit::EncodeFromUtf8(std::string_view(at, length), kit::kCodePageShiftJis, &bytes);
        at += length;
        // The file separates its words by white space and refuses control bytes.
        const bool storable = encoded && !bytes.empty() &&
                              std::none_of(bytes.begin(), bytes.end(), [](char c) {
                                  // Without the cast a signed char of 0x82 would be negative, pass
                                  // as a control byte and bar Japanese text.
                                  const auto u = static_cast<unsigned char>(c);
                                  return u <= 0x20 || u == 0x7F;
                              });
        // Skips just this character, so a shorter one after it may still fit: at 8 bytes a
        // two-byte character is refused and a plain letter is taken.
        if (!storable || name.size() + bytes.size() > kNameMax) continue;
        // Without its font the scene still works: then the on-screen keyboard's letters only.
        const int drawable = CanDrawFontText(textFont, bytes.c_str());
        if (drawable == 1 || (drawable < 0 && IsRankingName(bytes))) name += bytes;
    }
}

AbstractScene* InputRankingScene::Confirm(bool withSound) {
    // The score has to be registered before the ranking scene is made, or that scene would come up
    // without it.
    RegisterScore(score, name.c_str());
    // The ranking appears at once; the sound, released with this scene,
    // still plays to its end.
    if (withSound) PlaySound(enterSe, kPlayOnce, 1);
    return new DrawRanking;
}

AbstractScene* InputRankingScene::Update() {
    char typed[256];
    while (TakeTypedText(typed, sizeof typed) > 0) Type(typed);
    // A stick moves the cursor one cell per push: the move disarms its axis, and only a return to
    // within 9999 of the centre arms it again. Each axis has its own flag, so a diagonal push
    // moves both ways.
    const int x = PadState.stickX;
    const int y = PadState.stickY;
    if (PadPressed(PadButton::Up) || (y > 10000 && stickYArmed)) {
        stickYArmed = false;
        MoveUp();
    }
    if (PadPressed(PadButton::Down) || (y < -10000 && stickYArmed)) {
        stickYArmed = false;
        MoveDown();
    }
    if (PadPressed(PadButton::Right) || (x > 10000 && stickXArmed)) {
        stickXArmed = false;
        MoveRight();
    }
    if (PadPressed(PadButton::Left) || (x < -10000 && stickXArmed)) {
        stickXArmed = false;
        MoveLeft();
    }
    if (PadPressed(PadButton::A)) {
        if (OnOk()) {
            // With an empty name OK does nothing and the scene stays.
            if (!name.empty()) return Confirm(false);
        } else if (name.size() < kNameMax) {
            // The cursor cannot rest on an empty cell, so no zero byte gets into the name. Each of
            // these letters is one byte, so the test for a free byte is enough.
            name.push_back(letters[row][column]);
        }
    }
    if (PadPressed(PadButton::B) && !name.empty()) DeleteLast();
    if (PadPressed(PadButton::Start) && !name.empty()) return Confirm(true);
    if (x >= -9999 && x <= 9999) stickXArmed = true;
    if (y >= -9999 && y <= 9999) stickYArmed = true;
    return this;
}

void InputRankingScene::Draw() {
    DrawImage(0, 0, image, 1);
    // One deep panel behind the white heading, the name field, the keyboard
    // with every place its cursor can rest, OK and the footer.
    ScreenBox content = Enclosing({CentredTextBox(textFont, 100, Translated("funwari-round", "なまえにゅうりょく")),
                                   ScreenBox{615, 240, 1365, 350}, ScreenBox{1243, 693, 1393, 780},
                                   TextBox(textFont, 1250, 705, "OK"),
                                   CentredTextBox(textFont, 840, Translated("funwari-round", "STARTボタン or OKでかくてい"))});
    // This first pass only gathers boxes: the panel must be drawn before anything that lies on it,
    // yet needs the extent of it all.
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 14; ++j) {
            if (letters[i][j] == '\0') continue;
            // Cells are 75 by 77 pixels, 85 apart. Row 2, column 3 spans 563 to 638 across and 523
            // to 600 down.
            Enclose(&content, ScreenBox{308 + 85 * j, 353 + 85 * i, 383 + 85 * j, 430 + 85 * i});
            const char text[2] = {letters[i][j], '\0'};
            Enclose(&content, TextBox(textFont, 318 + 85 * j, 355 + 85 * i, text));
        }
    }
    DrawTextPanel(content, 0xFFFFFF);
    DrawCentredText(100, Translated("funwari-round", "なまえにゅうりょく"), 0xFFFFFF, textFont, 0);
    DrawRect(615, 240, 1365, 350, 0xFFFFFF, 1);
    DrawFontTextF(640, 250, 0x000000, textFont, "%s", name.c_str());
    // OK starts where cell (4, 11) would, at 308 + 85 * 11 = 1243 and 353 + 85 * 4 = 693, but is
    // larger than a cell and so needs its own rectangle.
    if (OnOk())
        DrawRect(1243, 693, 1393, 780, 0x808080, 1);
    else
        DrawRect(308 + 85 * column, 353 + 85 * row, 383 + 85 * column, 430 + 85 * row, 0x808080, 1);
    DrawFontText(1250, 705, "OK", OnOk() ? 0x000000 : 0xFFFFFF, textFont, 0);
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 14; ++j) {
            const char c = letters[i][j];
            if (c == '\0') continue;  // draws an empty text: nothing
            const unsigned int colour = i == row && j == column ? 0x000000 : 0xFFFFFF;
            int cx = 318 + 85 * j, cy = 355 + 85 * i;
            if (c == 'I' || c == 'i' || c == 'l') cx = 328 + 85 * j;  // narrow letters
            // These are fixed coordinates for row 2, column 6, 7 pixels above the usual 525; they
            // must follow if the letter moves in the grid.
            if (c == 'g') cx = 828, cy = 518;                          // a descender
            DrawFontTextF(cx, cy, colour, textFont, "%c", c);
        }
    }
    DrawCentredText(840, Translated("funwari-round", "STARTボタン or OKでかくてい"), 0xFFFFFF, textFont, 0);
}
