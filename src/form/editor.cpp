#include "form/editor.h"

#include <algorithm>
#include <cstring>

#include "console/console.h"
#include "base/utf8.h"
#include "status.h"

namespace duopager {
namespace {

constexpr int kMaxCells = 40;  // the widest field that show_text draws

bool printable(int key) {
    const int ch = key & 0xFF;
    return !console::is_text_key(key) && ch >= 0x20 && ch <= 0x7E;
}

bool is_long(const LineEdit& e) { return e.size > 0; }

constexpr EditChange kNothingChanged{true, 0, 0};

// ---- A fixed field: one byte per cell, exactly `len` of them.

// Closes the gap at `at`: the characters after it move one cell left and
// the last cell becomes blank.
void delete_at(LineEdit& e, int at) {
    std::memmove(e.buf + at, e.buf + at + 1, e.len - 1 - at);
    e.buf[e.len - 1] = ' ';
}

// ---- A long field: UTF-8, one character per cell as the console counts.

int total_bytes(const LineEdit& e) { return static_cast<int>(std::strlen(e.buf)); }

// The byte offset of character `i` (the end of the text if it has fewer).
int offset_of(const char* text, int i) {
    const std::size_t n = std::strlen(text);
    std::size_t at = 0;
    for (; i > 0 && at < n; --i) at += base::utf8::cell_length(text + at, n - at);
    return static_cast<int>(at);
}

int characters(const char* text) {
    const std::size_t n = std::strlen(text);
    int count = 0;
    for (std::size_t at = 0; at < n; ++count) at += base::utf8::cell_length(text + at, n - at);
    return count;
}

int trailing_blanks(const LineEdit& e) {
    int k = total_bytes(e);
    int blanks = 0;
    while (k > 0 && e.buf[k - 1] == ' ') --k, ++blanks;
    return blanks;
}

// Keeps the text padded to the field's width, without blanks at its end
// beyond both the field and the edit position.
void normalize(LineEdit& e) {
    int count = characters(e.buf);
    int bytes = total_bytes(e);
    while (count < e.len && bytes < e.size - 1) e.buf[bytes++] = ' ', ++count;
    while (count > std::max(e.len, e.pos) && e.buf[bytes - 1] == ' ') --bytes, --count;
    e.buf[bytes] = '\0';
}

// Removes the character at `i`, if there is one.
void remove_char(LineEdit& e, int i) {
    const int total = total_bytes(e);
    const int at = offset_of(e.buf, i);
    if (at >= total) return;
    const int n = base::utf8::cell_length(e.buf + at, total - at);
    std::memmove(e.buf + at, e.buf + at + n, total - at - n + 1);
}

// Puts `bytes` in place of the character at `i` (`replace`) or before it;
// false, with a beep, when the text has no room for them.
bool put_char(LineEdit& e, int i, const char* bytes, int n, bool replace) {
    const int total = total_bytes(e);
    const int at = offset_of(e.buf, i);
    const int old = replace && at < total ? base::utf8::cell_length(e.buf + at, total - at) : 0;
    if (total - old + n > e.size - 1) {
        beep();
        return false;
    }
    std::memmove(e.buf + at + n, e.buf + at + old, total - at - old + 1);
    std::memcpy(e.buf + at, bytes, n);
    return true;
}

EditChange type_long(LineEdit& e, const char* bytes, int n) {
    if (!put_char(e, e.pos, bytes, n, true)) return kNothingChanged;
    ++e.pos;
    normalize(e);
    return {true, e.pos - 1, e.pos};
}

// Draws the characters [first, first + len) of `text`, blank-padded.
void draw_cells(int x, int y, const char* text, int first, int len) {
    char line[4 * kMaxCells + 1];
    const std::size_t n = std::strlen(text);
    std::size_t at = static_cast<std::size_t>(offset_of(text, first));
    int used = 0;
    int cells = 0;
    for (; cells < len && cells < kMaxCells && at < n; ++cells) {
        const int k = base::utf8::cell_length(text + at, n - at);
        std::memcpy(line + used, text + at, k);
        used += k;
        at += k;
    }
    for (; cells < len && cells < kMaxCells; ++cells) line[used++] = ' ';
    line[used] = '\0';
    console::gotoxy(x, y);
    console::cputs(line);
}

// ---- The keys, for both kinds of field.

void draw(const LineEdit& e, int from, int to) {
    if (is_long(e)) {
        draw_cells(e.x, e.y, e.buf, e.first, e.len);
        return;
    }
    console::gotoxy(e.x + from, e.y);
    for (int i = from; i < to; ++i) console::putch(static_cast<unsigned char>(e.buf[i]));
}

EditChange backspace(LineEdit& e) {
    if (e.pos == 0) return kNothingChanged;
    --e.pos;
    if (is_long(e)) {
        remove_char(e, e.pos);
        normalize(e);
        return {true, e.pos, e.pos + 1};
    }
    delete_at(e, e.pos);
    return {true, e.pos, e.len};
}

EditChange left(LineEdit& e) {
    if (e.pos > 0) --e.pos;
    return kNothingChanged;
}

// Within the field's cells, and in a long field on to just past its text.
EditChange right(LineEdit& e) {
    int last = e.len - 1;
    if (is_long(e)) last = std::max(last, characters(e.buf) - trailing_blanks(e));
    if (e.pos < last) ++e.pos;
    return kNothingChanged;
}

// Opens a blank at the edit position; a fixed field loses its last
// character, a long field nothing.
EditChange insert(LineEdit& e) {
    if (is_long(e)) {
        if (!put_char(e, e.pos, " ", 1, false)) return kNothingChanged;
        normalize(e);
        return {true, e.pos, e.pos + 1};
    }
    std::memmove(e.buf + e.pos + 1, e.buf + e.pos, e.len - 1 - e.pos);
    e.buf[e.pos] = ' ';
    return {true, e.pos, e.len};
}

EditChange delete_here(LineEdit& e) {
    if (is_long(e)) {
        remove_char(e, e.pos);
        normalize(e);
        return {true, e.pos, e.pos + 1};
    }
    delete_at(e, e.pos);
    return {true, e.pos, e.len};
}

// The keys the editor handles itself, besides the characters.
struct EditKey {
    int key;
    EditChange (*apply)(LineEdit&);
};

constexpr EditKey kEditKeys[] = {
    {console::kKeyBackspace, backspace}, {console::kKeyLeft, left},
    {console::kKeyRight, right},         {console::kKeyInsert, insert},
    {console::kKeyDelete, delete_here},
};

// The cell under the cursor stays in view.
void scroll(LineEdit& e) {
    if (e.pos < e.first) e.first = e.pos;
    if (e.pos >= e.first + e.len) e.first = e.pos - e.len + 1;
}

}  // namespace

EditChange apply_key(LineEdit& e, int key) {
    if (console::is_text_key(key)) {
        const char32_t c = console::text_char(key);
        if (!is_long(e) || !base::utf8::printable(c)) {
            beep();  // a number or Y/N field takes only its own characters
            return kNothingChanged;
        }
        char bytes[4];
        const EditChange change = type_long(e, bytes, base::utf8::encode(c, bytes));
        scroll(e);
        return change;
    }
    if (printable(key)) {
        const char ch = static_cast<char>(key & 0xFF);
        if (is_long(e)) {
            const EditChange change = type_long(e, &ch, 1);
            scroll(e);
            return change;
        }
        const int at = e.pos;
        e.buf[at] = ch;
        if (e.pos < e.len - 1) ++e.pos;  // typing on in the last cell keeps replacing it
        return {true, at, at + 1};
    }
    for (const EditKey& k : kEditKeys)
        if (k.key == key) {
            const EditChange change = k.apply(e);
            if (is_long(e)) scroll(e);
            return change;
        }
    return {false, 0, 0};
}

void begin_edit(LineEdit& e) {
    if (is_long(e)) {
        e.pos = 0;
        e.first = 0;
        normalize(e);
    } else {
        e.buf[e.len] = '\0';
        for (int i = static_cast<int>(std::strlen(e.buf)); i < e.len; ++i) e.buf[i] = ' ';
        e.pos = 0;
    }
    console::gotoxy(e.x, e.y);
    console::_setcursortype(console::kNormalCursor);
}

bool edit_key(LineEdit& e, int key) {
    const int first = e.first;
    const EditChange change = apply_key(e, key);
    if (!change.handled) return false;
    if (change.from < change.to || e.first != first) draw(e, change.from, change.to);
    console::gotoxy(e.x + e.pos - e.first, e.y);
    return true;
}

void end_edit(LineEdit& e) {
    if (is_long(e)) {
        const int total = total_bytes(e);
        int lead = 0;
        while (lead < total && e.buf[lead] == ' ') ++lead;
        std::memmove(e.buf, e.buf + lead, total - lead + 1);
        int end = total - lead;
        while (end > 0 && e.buf[end - 1] == ' ') --end;
        e.buf[end] = '\0';
        e.first = 0;
        show_text(e.x, e.y, e.buf, e.len);
        console::_setcursortype(console::kNoCursor);
        return;
    }
    int lead = 0;
    while (lead < e.len && e.buf[lead] == ' ') ++lead;
    std::memmove(e.buf, e.buf + lead, e.len - lead);
    std::memset(e.buf + e.len - lead, ' ', lead);
    draw(e, 0, e.len);
    for (int i = e.len - 1; i >= 0 && e.buf[i] == ' '; --i) e.buf[i] = '\0';
    console::_setcursortype(console::kNoCursor);
}

void show_text(int x, int y, const char* text, int len) { draw_cells(x, y, text, 0, len); }

int get_string(int x, int y, char* buf, int len, int size) {
    LineEdit edit{x, y, buf, len, 0, size, 0};
    begin_edit(edit);
    for (;;) {
        const int key = console::bioskey(0);
        if (!edit_key(edit, key)) {
            end_edit(edit);
            return key;
        }
    }
}

}  // namespace duopager
