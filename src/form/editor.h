// The field line editor: edits one fixed-width text field in place on the
// screen.  Typing replaces the character under the cursor; Backspace, Left,
// Right, Insert and Delete work inside the field; any other key ends the
// edit and is handed back to the caller, which decides what it means.
#pragma once

namespace duopager {

// Edits the `len` cells at (x, y), which already show `buf`; `buf` holds at
// least len + 1 bytes.  Returns the code of the key that ended the edit.
// On return `buf` holds the text left-justified with trailing blanks
// removed (empty for an all-blank field), the field shows it left-justified
// and the cursor is hidden.
int get_string(int x, int y, char* buf, int len);

// The editor's steps, for callers that drive it key by key.

// One field being edited.  While editing, `buf` holds exactly `len`
// characters (blank-padded) and a terminator; `pos` (0 .. len - 1) is the
// cell under the cursor.
struct LineEdit {
    int x;
    int y;
    char* buf;
    int len;
    int pos;
};

// What a key did to the text: whether the editor handled it, and the cells
// [from, to) whose characters changed.
struct EditChange {
    bool handled;
    int from;
    int to;
};

// Applies `key` to the text and the edit position; touches no screen.
EditChange apply_key(LineEdit& edit, int key);

// Pads the text to the field's width, puts the edit position on the first
// cell and shows the cursor there.
void begin_edit(LineEdit& edit);

// Applies `key` and draws what changed, with the cursor left on the edit
// position; false when the key is not the editor's and ends the edit.
bool edit_key(LineEdit& edit, int key);

// Left-justifies the text, redraws the field, removes the trailing blanks
// and hides the cursor.
void end_edit(LineEdit& edit);

}  // namespace duopager
