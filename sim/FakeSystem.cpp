/*
 * Answers the machine and clock ports from fields on this object, and the machine's shared failure
 * switches decide the version and folder queries.
 */
#include "sim/FakeSystem.h"

#include <cstring>

#include "sim/FakeMachine.h"

namespace ordovan::sim {

bool FakeSystem::GetVersionExA(OsVersionRecord& out) {
  if (m_.VersionQueryFails() || m_.Fails()) return false;
  out = m_.Os();
  return true;
}

int32_t FakeSystem::FolderInto(const std::string& folder, std::string& buffer) {
  // The buffer is filled with spaces even when the call then fails.
  buffer.assign(255, ' ');
  if (windowsDirFails || m_.Fails()) return 0;
  // Copies the terminating NUL and returns the length without it: "C:\WINDOWS" gives 10, with
  // buffer[10] the NUL and spaces after it.
  std::memcpy(buffer.data(), folder.c_str(), folder.size() + 1);
  return static_cast<int32_t>(folder.size());
}

int32_t FakeSystem::GetWindowsDirectoryA(std::string& buffer) {
  return FolderInto(windowsDir, buffer);
}

int32_t FakeSystem::GetSystemDirectoryA(std::string& buffer) {
  return FolderInto(systemDir, buffer);
}

std::string FakeSystem::Utf8ToAnsi(const std::string& utf8) { return Cp1250(utf8); }

std::string FakeSystem::FolderIdentity(const std::string& path) {
  ++folderIdentityReads;
  if (folderIdentityUnreadable) return "";
  // The folder a spelling stands for, then its place as its "file index".
  std::string folder = Upper(path);
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  // The first spelling in key order that matches at a component boundary is replaced: with P:
  // standing for C:\PROD, "p:\app\" becomes P:\APP, then C:\PROD\APP.
  for (const auto& [spelling, real] : folderSpellings) {
    if (folder.compare(0, spelling.size(), spelling) == 0 &&
        (folder.size() == spelling.size() || folder[spelling.size()] == '\\')) {
      folder = real + folder.substr(spelling.size());
      break;
    }
  }
  // A fixed prefix, so that every spelling of one folder gives the same identity.
  return "1E2F-3A4B:" + folder;
}

}  // namespace ordovan::sim
