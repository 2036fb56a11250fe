// What signing a generated executable relies on: the stub's certificate entry is
// cleared, and the output is a multiple of 8 bytes long so that the certificate
// table a signing tool appends begins right behind the remainder.
#include <gtest/gtest.h>

#include "GenTestSupport.h"
#include "payload/PayloadWriter.h"

namespace wendle::gen::test {
namespace {

namespace fs = std::filesystem;

const std::string kConfig = "[application]\nmain_class = \"a.B\"\n[service]\nname = \"S\"\n";

uint64_t le(const std::string& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
  return v;
}
void put(std::string& b, size_t at, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

constexpr size_t kOptional = 0x80 + 24;             // optional header of minimalPe()
constexpr size_t kSecurityEntry = kOptional + 144;  // PE32+: data directory 4

// minimalPe() as a signed PE32+ image: its certificate table follows the last section.
std::string signedStub() {
  std::string img = minimalPe();
  put(img, kOptional, 0x20B, 2);
  put(img, kOptional + 108, 16, 4);  // NumberOfRvaAndSizes
  put(img, kSecurityEntry, img.size(), 4);
  put(img, kSecurityEntry + 4, 0x100, 4);
  return img + std::string(0x100, 'C');
}

class SigningLayout : public GenTest {};

TEST_F(SigningLayout, SignedStubLosesItsCertificateEntryAndTable) {
  writeFile(stub_, signedStub());
  std::vector<std::string> diagnostics;
  ASSERT_TRUE(buildChecked(kConfig, diagnostics)) << ::testing::PrintToString(diagnostics);
  std::string out = readFile(dir_ / "out.exe");
  EXPECT_EQ(le(out, kSecurityEntry, 8), 0u);
  EXPECT_EQ(out.find(std::string(0x100, 'C')), std::string::npos);
  // Everything else of the headers is kept.
  std::string stub = signedStub();
  EXPECT_TRUE(out.compare(0, kSecurityEntry, stub, 0, kSecurityEntry) == 0);
  EXPECT_TRUE(out.compare(kSecurityEntry + 8, 0x400 - kSecurityEntry - 8, stub, kSecurityEntry + 8,
                          0x400 - kSecurityEntry - 8) == 0);
}

TEST(CertificateEntry, OnlyAPresentEntryOfAKnownHeaderIsCleared) {
  std::string image = signedStub();
  EXPECT_TRUE(payload::clearCertificateEntry(image));
  EXPECT_EQ(le(image, kSecurityEntry, 8), 0u);
  EXPECT_FALSE(payload::clearCertificateEntry(image));  // nothing left to clear

  std::string few = signedStub();
  put(few, kOptional + 108, 4, 4);  // the directory has no security entry
  EXPECT_FALSE(payload::clearCertificateEntry(few));
  EXPECT_EQ(le(few, kSecurityEntry, 8), le(signedStub(), kSecurityEntry, 8));

  std::string unknown = signedStub();
  put(unknown, kOptional, 0x107, 2);  // neither PE32 nor PE32+
  EXPECT_FALSE(payload::clearCertificateEntry(unknown));

  std::string cut = signedStub().substr(0, kSecurityEntry + 4);
  EXPECT_FALSE(payload::clearCertificateEntry(cut));
}

// Whatever the remainder's length, the output is a multiple of 8 bytes and the
// remainder is its last bytes, unpadded.
TEST_F(SigningLayout, OutputLengthIsAMultipleOf8) {
  writeFile(dir_ / "app.jar", "app");
  for (size_t length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13}) {
    std::string remainder(length, 'r');
    writeFile(dir_ / "rest.bin", remainder);
    std::vector<std::string> diagnostics;
    ASSERT_TRUE(buildChecked(kConfig + "[[files.embed]]\nsource = \"app.jar\"\n[files]\nremainder = \"rest.bin\"\n",
                             diagnostics))
        << ::testing::PrintToString(diagnostics);
    std::string out = readFile(dir_ / "out.exe");
    EXPECT_EQ(out.size() % 8, 0u) << length;
    InspectedPayload p;
    std::string why;
    ASSERT_TRUE(inspectExecutable((dir_ / "out.exe").string(), p, why)) << why;
    EXPECT_EQ(p.remainderSize, length);
    EXPECT_EQ(out.substr(out.size() - length), remainder);
  }
}

}  // namespace
}  // namespace wendle::gen::test
