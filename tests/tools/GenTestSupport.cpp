/*
 * Provides the helpers the generator tests share: byte-exact file reading and writing, a
 * hand-built PE image used as the launcher stub, entry-only jar archives made with minizip, and
 * the GenTest fixture. SetUp gives each test its own empty temporary directory, named after the
 * suite and test, and writes stub.exe into it. build, buildChecked and buildAndRead each write the
 * TOML text to wendle.toml in that directory and run buildExecutable with that stub. buildAndRead
 * then parses the payload back out of the output file. TearDown removes the directory and ignores
 * any error.
 */
#include "GenTestSupport.h"

#include <fstream>
#include <iterator>
#include <vector>

#include <minizip/zip.h>

#include "payload/ByteSource.h"

namespace wendle::gen::test {
namespace fs = std::filesystem;

namespace {
// Writes the low n bytes of v little-endian starting at b[at]; for example, v=0x1234 with n=2
// stores 0x34 then 0x12. b must already be that long, because operator[] never grows it.
void put(std::string& b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
}  // namespace

// The image is zero-filled to rawOffset+rawSize bytes before trailing is appended. That size must
// reach past every header byte written here, up to lfanew + 24 + optionalSize + 24.
std::string minimalPe(uint32_t rawOffset, uint32_t rawSize, uint16_t optionalSize, const std::string& trailing) {
  const uint32_t lfanew = 0x80;
  std::string img(rawOffset + rawSize, '\0');
  img[0] = 'M';
  img[1] = 'Z';
  // Offset 60 holds e_lfanew, which points at the "PE\0\0" signature placed at 0x80.
  put(img, 60, lfanew, 4);
  img.replace(lfanew, 4, std::string("PE\0\0", 4));
  put(img, lfanew + 4 + 2, 1, 2);              // NumberOfSections
  put(img, lfanew + 4 + 16, optionalSize, 2);  // SizeOfOptionalHeader
  // The section table follows the 4-byte signature, the 20-byte COFF header and the optional
  // header, hence 24 + optionalSize.
  size_t section = lfanew + 24 + optionalSize;
  img.replace(section, 5, ".text");
  put(img, section + 16, rawSize, 4);    // SizeOfRawData
  put(img, section + 20, rawOffset, 4);  // PointerToRawData
  // Fills the section with i*7 truncated to a byte (0, 7, 14, …), so its bytes are not all zero.
  for (uint32_t i = 0; i < rawSize; ++i) img[rawOffset + i] = static_cast<char>(i * 7);
  return img + trailing;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  // A file that cannot be opened yields an empty string, because the failed stream supplies no
  // characters.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& p, const std::string& bytes) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Each entry is added with no data, so the archive holds names only. The ASSERT macros return from
// this void function on failure and leave the test failed.
void writeJar(const fs::path& p, const std::vector<std::string>& entries) {
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  zipFile zip = zipOpen64(p.string().c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr) << p;
  for (const std::string& name : entries) {
    ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0),
              ZIP_OK);
    zipCloseFileInZip(zip);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

void GenTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterized test names contain '/', so every non-alphanumeric byte becomes '_' to keep the
  // name a single path component.
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  dir_ = fs::temp_directory_path() / ("wendlegen_test_" + name);
  // Clearing first removes leftovers from an earlier run that used the same name.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  stub_ = dir_ / "stub.exe";
  writeFile(stub_, minimalPe());
}

void GenTest::TearDown() {
  std::error_code ec;
  // The error_code overload keeps a cleanup failure from throwing out of TearDown.
  fs::remove_all(dir_, ec);
}

// out is a file name relative to dir_.
bool GenTest::build(const std::string& toml, Diagnostic& error, const std::string& out) {
  writeFile(dir_ / "wendle.toml", toml);
  return buildExecutable((dir_ / "wendle.toml").string(), stub_.string(), (dir_ / out).string(), error);
}

bool GenTest::buildChecked(const std::string& toml, std::vector<std::string>& diagnostics, bool warningsAsErrors,
                           const std::string& out) {
  writeFile(dir_ / "wendle.toml", toml);
  fs::path runtime = dir_ / "runtime" / "wendle-runtime.jar";
  // The runtime file is written only if absent, so repeated calls within one test reuse it.
  if (!fs::exists(runtime)) writeFile(runtime, "PK runtime stand-in");
  BuildOptions options;
  options.runtimeJar = runtime.string();
  options.warningsAsErrors = warningsAsErrors;
  std::vector<Diagnostic> found;
  bool ok = buildExecutable((dir_ / "wendle.toml").string(), stub_.string(), (dir_ / out).string(), options, found);
  diagnostics.clear();
  // A diagnostic that starts with dir_ and '/' loses that prefix, so expectations read
  // "wendle.toml:line:column: …". With any other separator the prefix stays.
  const std::string prefix = dir_.string() + "/";
  for (const Diagnostic& d : found) {
    std::string line = d.format();
    if (line.compare(0, prefix.size(), prefix) == 0) line.erase(0, prefix.size());
    diagnostics.push_back(line);
  }
  return ok;
}

InspectedPayload GenTest::buildAndRead(const std::string& toml, const std::string& out) {
  Diagnostic error;
  InspectedPayload p;
  // A failed build is recorded as a test failure, and an empty payload is returned.
  if (!build(toml, error, out)) {
    ADD_FAILURE() << error.format();
    return p;
  }
  std::string bytes = readFile(dir_ / out);
  MemoryByteSource source(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  std::string why;
  // The whole file is offered as the source, and why explains a read failure.
  EXPECT_TRUE(readPayload(source, bytes.size(), p, why)) << why;
  return p;
}

// Copies the settings into an ordered map; if a key repeats, the last value wins.
std::map<int32_t, std::string> GenTest::settingsOf(const InspectedPayload& p) {
  std::map<int32_t, std::string> m;
  for (const auto& [k, v] : p.settings) m[k] = v;
  return m;
}

}  // namespace wendle::gen::test
