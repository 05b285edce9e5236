/*
 * Writes and reads the version-resource bytes that the Windows version functions use.
 * MakeVersionResource builds the block that a test stores in a file's VersionResource.
 * GetFileVersionInfoSizeA and GetFileVersionInfoA hand that block out, and VerQueryRootValue finds
 * the root value past its header and key.
 */
#include "sim/FakeVersions.h"

#include "sim/FakeMachine.h"

namespace ordovan::sim {

namespace {

// Little-endian: the low byte goes first.
void PutU16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
  PutU16(out, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(out, static_cast<uint16_t>(v >> 16));
}
// Reads the bytes at at and at+1; the callers here check that at+1 lies inside the string first.
uint16_t GetU16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

}  // namespace

std::string MakeVersionResource(uint16_t major, uint16_t minor, uint16_t build, uint16_t revision) {
  // VS_VERSIONINFO: wLength, wValueLength, wType, "VS_VERSION_INFO" UTF-16,
  // padding to 32 bits, then VS_FIXEDFILEINFO.
  std::string key;
  for (char c : std::string("VS_VERSION_INFO")) PutU16(key, static_cast<uint16_t>(c));
  PutU16(key, 0);
  std::string block;
  PutU16(block, 0);   // wLength, fixed below
  // 52 bytes: the 13 DWORDs written below, from the signature through the seven zeros.
  PutU16(block, 52);  // wValueLength
  PutU16(block, 0);   // wType: binary
  // The key's 16 UTF-16 units take 32 bytes, so the block holds 6 + 32 = 38 bytes, and the loop
  // below pads it to 40.
  block += key;
  while (block.size() % 4) block.push_back('\0');
  PutU32(block, 0xFEEF04BDu);
  PutU32(block, 0x00010000u);
  PutU32(block, (static_cast<uint32_t>(major) << 16) | minor);
  PutU32(block, (static_cast<uint32_t>(build) << 16) | revision);
  PutU32(block, (static_cast<uint32_t>(major) << 16) | minor);
  PutU32(block, (static_cast<uint32_t>(build) << 16) | revision);
  for (int i = 0; i < 7; ++i) PutU32(block, 0);
  // The total, 40 + 52 = 92, goes into wLength with the low byte first.
  block[0] = static_cast<char>(block.size() & 0xFF);
  block[1] = static_cast<char>(block.size() >> 8);
  return block;
}

uint32_t FakeVersions::GetFileVersionInfoSizeA(const std::string& path) {
  if (m_.Fails()) return 0;
  const FakeFile* f = m_.File(path);
  if (!f) return 0;  // a loaded DLL still gives its version resource
  // Also 0 for a file without a version resource.
  return static_cast<uint32_t>(f->VersionResource.size());
}

bool FakeVersions::GetFileVersionInfoA(const std::string& path, uint32_t length, std::string& buffer) {
  if (m_.Fails()) return false;
  const FakeFile* f = m_.File(path);
  if (!f || f->VersionResource.empty()) return false;
  // A length shorter than the block truncates it.
  buffer = f->VersionResource.substr(0, length);
  return true;
}

bool FakeVersions::VerQueryRootValue(const std::string& buffer, std::string& value) {
  if (m_.Fails()) return false;
  if (buffer.size() < 6) return false;
  uint16_t valueLength = GetU16(buffer, 2);
  size_t at = 6;
  while (at + 1 < buffer.size() && GetU16(buffer, at) != 0) at += 2;
  // Steps past the key's zero unit and then aligns to 4, which gives 40 for MakeVersionResource's
  // block.
  at += 2;
  while (at % 4) ++at;
  // A truncated buffer whose value would run past its end fails.
  if (valueLength == 0 || at + valueLength > buffer.size()) return false;
  value = buffer.substr(at, valueLength);
  return true;
}

}  // namespace ordovan::sim
