// The runner's view of the local reminders.
#pragma once

namespace numivo {

class DumpRegistry;

// `dump` lists the schedule as the back end holds it: channel, title, text, next fire time and
// repeat (seconds) of each reminder.
void RegisterReminderDump(DumpRegistry& dump);

}  // namespace numivo
