#include "host/cli/mpi_transport_loader.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace host::cli {

namespace {

// dlerror's reason without the file name it usually starts with, which the message gives.
std::string load_failure(const std::filesystem::path& module) {
  const char* error = dlerror();
  std::string reason = error != nullptr ? error : "unknown reason";
  const std::string prefix = module.string() + ": ";
  if (reason.rfind(prefix, 0) == 0) reason.erase(0, prefix.size());
  return reason;
}

}  // namespace

const MpiTransport& load_mpi_transport(const std::filesystem::path& module) {
  const auto fail = [&](const std::string& what) {
    return std::runtime_error(module.string() + ": cannot load the MPI module: " + what);
  };
  // RTLD_GLOBAL: Open MPI loads components of its own that expect its symbols to be global.
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (handle == nullptr) throw fail(load_failure(module));
  const auto* table = static_cast<const MpiTransport*>(dlsym(handle, mpi_transport_symbol));
  if (table == nullptr) {
    dlclose(handle);
    throw fail(std::string("no ") + mpi_transport_symbol);
  }
  if (table->version != mpi_transport_version) {
    const int version = table->version;
    dlclose(handle);
    throw fail("its table is of version " + std::to_string(version) + ", this zebsim reads " +
               std::to_string(mpi_transport_version));
  }
  return *table;
}

}  // namespace host::cli
