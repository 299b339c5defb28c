// The settings form: one screen that collects the job settings.  Its fields
// are edited with the line editor (form/editor.h) and the number and Y/N
// editors (form/fields.h); their layout and the keys that move between them
// are in form/layout.h.
#pragma once

#include "pages/settings.h"

namespace duopager {

// How get_info() ended.
enum class FormResult {
    kAccepted,  // Ctrl+Enter: the settings are accepted
    kQuit,      // Esc: the user leaves the program
};

// Help text shown in the status line while the form waits for input.  It
// names the key that really starts the run in this terminal: Ctrl+Return
// where the terminal reports it apart from Return, else Ctrl+J (which works
// everywhere).  init() chooses, and it changes to Ctrl+Return once the
// terminal shows by a key that it reports it (tmux).
extern const char* msg;
extern const char* const kHelpCtrlReturn;
extern const char* const kHelpCtrlJ;

// The index of the active field, 0 .. 12; 0 at start.  It keeps its value
// between calls of get_info(), so the form comes back where the user left it.
extern int field;

// Puts a colour display in 80 x 25 colour text mode (a monochrome one stays
// as it is) and paints the form: title, labels, the help text in the status
// line and every field's value in `settings`.
void init(const Settings& settings);

// Runs the form until the user accepts it or leaves; every edited value is
// stored in `settings` as its field's edit ends.  Whatever the status line
// held is replaced by the help text when the first edit ends.
FormResult get_info(Settings& settings);

}  // namespace duopager
