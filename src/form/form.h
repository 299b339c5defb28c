// The settings form: one screen that collects the job settings.
#pragma once

namespace duopager {

// Results of get_info().
inline constexpr int kFormAccepted = 0;  // Ctrl+Enter: the settings are accepted
inline constexpr int kFormQuit = 1;      // Esc: the user leaves the program

// Help text shown in the status line while the form waits for input.
extern const char* const msg;

// Puts the display in text mode and paints the form with the current
// settings and the help text.
void init();

// Runs the form until the user accepts it or leaves; every edited value is
// stored in the job state as its field's edit ends.
int get_info();

}  // namespace duopager
