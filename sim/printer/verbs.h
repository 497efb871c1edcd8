// The printer's scenario verbs (`printer attach`, `printer detach`).
#pragma once

namespace sim {
void printer_register_verbs();
}
