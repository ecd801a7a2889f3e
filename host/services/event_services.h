// What the services and the design ask of the event kernel, which implements it: the design
// announces its logic cells, the process services install and feed drivers, update_blk_sig
// publishes an above record. An interface here, so that the services need not see the engine.
#pragma once

#include <cstdint>

#include "frame/records.h"

namespace host {

struct Instance;

class EventServices {
 public:
  virtual void add_instance(const Instance& instance) = 0;

  virtual void declare_drivers(process_record* process, std::int32_t count) = 0;
  virtual void add_driver(process_record* process, std::int32_t driver, std::int32_t port) = 0;
  virtual void allocate_wake_slots(process_record* process, std::int32_t count) = 0;
  virtual void add_wake_port(process_record* process, std::int32_t port, std::int32_t slot) = 0;
  virtual std::int32_t new_transaction(std::int64_t delay, std::int64_t value) = 0;
  virtual void activate_driver(driver_record* driver) = 0;
  virtual void assign_zero_delay(driver_record* driver, std::int64_t value) = 0;
  virtual void assign_inertial(driver_record* driver, std::int64_t value, std::int64_t delay) = 0;
  virtual void suspend(process_record* process) = 0;

  // Posts the record's state on the signal connected to it; nothing while none is.
  virtual void publish(const above_record& above) = 0;

 protected:
  ~EventServices() = default;
};

}  // namespace host
