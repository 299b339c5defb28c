// Placeholder until the form lands: paints nothing and accepts the settings
// in the job state as they are.
#include "form/form.h"

namespace duopager {

const char* const msg = "Press Esc to QUIT.   Press Ctrl+Return to CONTINUE";

void init() {}
int get_info() { return kFormAccepted; }

}  // namespace duopager
