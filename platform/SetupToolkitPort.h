// The setup toolkit: COM and type-library registration, start-menu links.
#pragma once

#include <cstdint>
#include <string>

namespace ordovan {

class SetupToolkitPort {
 public:
  virtual ~SetupToolkitPort() = default;
  // DllRegisterServer through LoadLibrary: 0 success, kErrorAccessDenied
  // (a standard user on the NT family: the server's keys live below
  // HKEY_LOCAL_MACHINE), anything else failure.
  virtual int16_t DLLSelfRegister(const std::string& path) = 0;
  // Registers a type library: 0 success, kErrorAccessDenied, anything else
  // failure.
  virtual int16_t RegisterTLB(const std::string& path) = 0;
  // Creates programsFolder\<group>\<name>.lnk for the target and its
  // arguments (the caller has made the group's folder). Non-zero on success.
  //
  // privateGroup and parent ("$(Programs)") are the toolkit's own way of
  // naming that folder: the per-user Programs folder for a private group,
  // the common one otherwise. The caller has already looked the folder up
  // for the same flag and passes it as programsFolder, which is where the
  // link goes; the Win32 side does not read privateGroup or parent (the
  // in-memory machine records them).
  virtual int32_t CreateShellLink(const std::string& group, const std::string& name,
                                   const std::string& target, const std::string& arguments,
                                   bool privateGroup, const std::string& parent,
                                   const std::string& programsFolder) = 0;
};

}  // namespace ordovan
