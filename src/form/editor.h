// The field line editor: edits one text field in place on the screen.
// Typing replaces the character under the cursor; Backspace, Left, Right,
// Insert and Delete work inside the field; any other key ends the edit and
// is handed back to the caller, which decides what it means.
//
// Two kinds of field:
// - a fixed field (the number and Y/N fields) holds exactly as many ASCII
//   characters as it has cells: typing on in the last cell keeps replacing
//   it, Insert drops the last character;
// - a long field (the source file name) shows `len` cells of a text of up to
//   `size` - 1 bytes of UTF-8, one cell per character, and scrolls so that
//   the cell under the cursor is always visible: typing past the last cell
//   goes on into the text, Insert loses nothing, and a key that would take
//   the text past its room beeps and changes nothing.
#pragma once

namespace duopager {

// Edits the `len` cells at (x, y), which already show `buf`.  A fixed field
// when `size` is 0 (`buf` holds at least len + 1 bytes), else a long field
// in a buffer of `size` bytes (size > len).  Returns the code of the key
// that ended the edit.  On return `buf` holds the text left-justified with
// trailing blanks removed (empty for an all-blank field), the field shows
// its start left-justified and the cursor is hidden.
int get_string(int x, int y, char* buf, int len, int size = 0);

// Draws the first `len` characters of `text` at (x, y), blank-padded to
// `len` cells: how a field shows its value when it is not being edited.
void show_text(int x, int y, const char* text, int len);

// The editor's steps, for callers that drive it key by key.

// One field being edited.  While editing, `buf` holds the text blank-padded
// to at least `len` characters (a fixed field: exactly `len`) and a
// terminator; `pos` is the character under the cursor and `first` the
// character shown in the field's first cell (always 0 in a fixed field).
struct LineEdit {
    int x;
    int y;
    char* buf;
    int len;
    int pos;
    int size = 0;   // 0: a fixed field; else the bytes of a long field's buffer
    int first = 0;
};

// What a key did to the text: whether the editor handled it, and the
// characters [from, to) that changed (the whole field when it scrolled).
struct EditChange {
    bool handled;
    int from;
    int to;
};

// Applies `key` to the text and the edit position; touches no screen, but
// beeps for a key that the field refuses (a character that a fixed field
// does not hold, a long field that is full).
EditChange apply_key(LineEdit& edit, int key);

// Pads the text to the field's width, puts the edit position on the first
// character and shows the cursor there.
void begin_edit(LineEdit& edit);

// Applies `key` and draws what changed, with the cursor left on the edit
// position; false when the key is not the editor's and ends the edit.
bool edit_key(LineEdit& edit, int key);

// Left-justifies the text, redraws the field from its start, removes the
// trailing blanks and hides the cursor.
void end_edit(LineEdit& edit);

}  // namespace duopager
