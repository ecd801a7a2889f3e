// The objects the event kernel connects: signals, their drivers and the processes they wake.
//
// What the simulation cycle touches for every event (Driver, Process, SignalState) is kept
// apart from what only elaboration and messages need (names, ports, stimuli), so that the
// cycle's pass over thousands of them reads a few small records each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/records.h"
#include "host/event/projected_waveform.h"

namespace host::event {

struct Signal {
  std::string name;
  signal_record* record = nullptr;
  std::int64_t* value = nullptr;   // effective value; every port on the signal points here
  std::int32_t driver = -1;        // its one source, if any
  std::vector<std::int32_t> wake;  // processes an event on it runs
};

// A signal as the cycle sees it once the network is fixed: its wake-up list is the range
// [first_wake, end_wake) of the kernel's flat list.
struct SignalState {
  std::int64_t* value = nullptr;
  signal_record* record = nullptr;
  std::int32_t first_wake = 0;
  std::int32_t end_wake = 0;
};

// A process's driver, or one of the kernel's own sources (a stimulus, external values).
struct Driver {
  driver_record* record = nullptr;
  std::int32_t signal = -1;
  std::int32_t handle = 0;     // the handle it was first activated with
  std::int32_t stimulus = -1;  // its stimulus among the kernel's, if any
  bool in_delta_list = false;
  ProjectedWaveform waveform;
};

// Who a driver belongs to, for messages.
struct DriverOrigin {
  std::string name;   // "U1.process1.driver0", "stimulus", "external values"
  std::string owner;  // the instance, or the kind of kernel source
};

struct Process {
  process_record* record = nullptr;
  std::int32_t driver = -1;
  bool queued = false;
};

// What elaboration records of a process, and its names for messages.
struct ProcessSetup {
  std::string name;      // "U1.process1"
  std::string instance;  // "U1"
  std::vector<std::string> port_names;
  std::int32_t driver_count = -1;        // declared by set_nb_drivers
  std::vector<std::int32_t> wake_slots;  // port per slot, -1 while free
  bool slots_allocated = false;
};

}  // namespace host::event
