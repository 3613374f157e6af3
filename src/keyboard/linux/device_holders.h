#pragma once

#include <string>
#include <sys/types.h>

namespace pressiva::keyboard::linux_input {

// The folder of the kernel's view of the processes.
inline constexpr const char* PROC_DIRECTORY = "/proc";

// Whether a process of the user `user` other than `self` holds the device node `node` open, as
// the folder `proc` (/proc) shows it. A Wayland compositor runs as the user of the session and
// holds each input device it reads open (logind or seatd open the node and hand it the file),
// so once it does, events written to the device reach it.
bool held_open_by_another_process(const std::string& proc, const std::string& node, pid_t self,
                                  uid_t user);

} // namespace pressiva::keyboard::linux_input
