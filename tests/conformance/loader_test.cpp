// The loader names the file and the problem for every plug-in it cannot use.
#include "host/loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/catalog.h"

namespace {

namespace fs = std::filesystem;

class LoaderErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zeb-loader-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The message of the LoadError that loading `deliverable` from the directory raises.
  std::string load_error(std::string_view deliverable) {
    host::Loader loader(dir_);
    try {
      loader.load(*host::find_entry(deliverable));
    } catch (const host::LoadError& error) {
      return error.what();
    }
    return "";
  }
  fs::path plugin(std::string_view name) const { return dir_ / (std::string(name) + ".so"); }

  fs::path dir_;
};

TEST_F(LoaderErrors, MissingFile) {
  const std::string message = load_error("LEVEL_0-ZEB_RES_2P");
  EXPECT_NE(message.find(plugin("LEVEL_0-ZEB_RES_2P").string()), std::string::npos) << message;
  EXPECT_NE(message.find("no such plug-in file"), std::string::npos) << message;
}

TEST_F(LoaderErrors, LibraryWithoutElabFuncs) {
  fs::copy_file(NO_ELAB_FUNCS_LIBRARY, plugin("LEVEL_0-ZEB_RES_2P"));
  EXPECT_NE(load_error("LEVEL_0-ZEB_RES_2P").find("no elab_funcs"), std::string::npos);
}

TEST_F(LoaderErrors, TruncatedAndCorruptFiles) {
  const fs::path real = fs::path(ZEB_PLUGIN_DIR) / "LEVEL_0-ZEB_RES_2P.so";
  std::ifstream in(real, std::ios::binary);
  std::string head(200, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  std::ofstream(plugin("LEVEL_0-ZEB_RES_2P"), std::ios::binary) << head;
  std::ofstream(plugin("LEVEL_0-ZEB_CAP_2P"), std::ios::binary) << "not a shared library";
  for (std::string_view name : {"LEVEL_0-ZEB_RES_2P", "LEVEL_0-ZEB_CAP_2P"}) {
    const std::string message = load_error(name);
    EXPECT_NE(message.find(plugin(name).string() + ": cannot load plug-in"), std::string::npos)
        << message;
  }
}

// A copy of a real plug-in, damaged by `damage`, under the plug-in's own name: the loader says
// what is wrong before the dynamic linker sees the file.
struct DamagedFile {
  const char* what;
  void (*damage)(std::string& bytes);
  const char* reason;
};

void PrintTo(const DamagedFile& c, std::ostream* os) {
  *os << c.what;
}

class DamagedPlugins : public LoaderErrors, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedPlugins, AreRefusedWithTheReason) {
  const fs::path real = fs::path(ZEB_PLUGIN_DIR) / "LEVEL_0-ZEB_RES_2P.so";
  std::ifstream in(real, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4096u);
  GetParam().damage(bytes);
  std::ofstream(plugin("LEVEL_0-ZEB_RES_2P"), std::ios::binary) << bytes;
  const std::string message = load_error("LEVEL_0-ZEB_RES_2P");
  EXPECT_EQ(message.rfind(plugin("LEVEL_0-ZEB_RES_2P").string() + ": cannot load plug-in: ", 0), 0u)
      << message;
  EXPECT_NE(message.find(GetParam().reason), std::string::npos) << message;
}

constexpr bool host_is_64_bit = sizeof(void*) == 8;

INSTANTIATE_TEST_SUITE_P(
    Loader, DamagedPlugins,
    ::testing::Values(
        // The ELF class byte of the other word size: a 32-bit plug-in on a 64-bit host and
        // the reverse.
        DamagedFile{"OtherWordSize", [](std::string& b) { b[4] = host_is_64_bit ? 1 : 2; },
                    host_is_64_bit ? "a 32-bit plug-in; this host is 64-bit"
                                   : "a 64-bit plug-in; this host is 32-bit"},
        DamagedFile{"OtherMachine",
                    [](std::string& b) {
                      b[18] = static_cast<char>(183);  // AArch64
                      b[19] = 0;
                    },
                    "built for AArch64; this host is x86"},
        DamagedFile{"OtherByteOrder", [](std::string& b) { b[5] = 2; },
                    "built for the other byte order"},
        DamagedFile{"Executable", [](std::string& b) { b[16] = 2; },
                    "not a shared library (ELF type 2)"},
        DamagedFile{"NoElfHeader", [](std::string& b) { b[1] = 'X'; },
                    "not a shared library (no ELF header)"},
        DamagedFile{"Empty", [](std::string& b) { b.clear(); },
                    "not a shared library (no ELF header)"},
        DamagedFile{"CutInItsHeader", [](std::string& b) { b.resize(30); },
                    "truncated in its ELF header"},
        DamagedFile{"CutInHalf", [](std::string& b) { b.resize(b.size() / 2); }, "truncated: "}),
    [](const auto& entry) { return std::string(entry.param.what); });

// A plug-in of the build with the other word size (the 32-bit build's beside the 64-bit one,
// and the reverse); skipped where that build has not been made.
TEST(Loader, RefusesThePluginOfTheOtherWordSize) {
  const fs::path other = fs::path(OTHER_WORD_SIZE_PLUGIN_DIR) / "LEVEL_0-ZEB_RES_2P.so";
  if (!fs::exists(other)) GTEST_SKIP() << "no build beside this one: " << other;
  host::Loader loader(OTHER_WORD_SIZE_PLUGIN_DIR);
  try {
    loader.load(*host::find_entry("LEVEL_0-ZEB_RES_2P"));
    FAIL() << "loaded " << other;
  } catch (const host::LoadError& error) {
    EXPECT_NE(std::string(error.what())
                  .find(host_is_64_bit ? "a 32-bit plug-in; this host is 64-bit"
                                       : "a 64-bit plug-in; this host is 32-bit"),
              std::string::npos)
        << error.what();
  }
}

// An analog plug-in's table under a logic cell's name does not fit that kind of unit.
TEST_F(LoaderErrors, TableOfTheWrongKind) {
  fs::copy_file(fs::path(ZEB_PLUGIN_DIR) / "LEVEL_0-ZEB_RES_2P.so", plugin("LEVEL_0-ZEB_DL_INVX2"));
  const std::string message = load_error("LEVEL_0-ZEB_DL_INVX2");
  EXPECT_NE(message.find("does not fit a digital unit: slots 0,4,5 filled, expected 0"),
            std::string::npos)
      << message;
}

TEST(Loader, EveryDeliverableLoadsAndFitsItsKind) {
  host::Loader loader(ZEB_PLUGIN_DIR);
  for (const host::CatalogEntry& entry : host::catalog()) {
    EXPECT_NO_THROW(loader.load(entry)) << entry.name;
  }
}

}  // namespace
