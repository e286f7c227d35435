// The report converter of the desktop product's library: turns a portable report that another
// program wrote into report XML of this server. The caller sets the public members and calls
// ConvertReport once; the converted document goes into the target file, which must exist.
#pragma once

#include <cstdint>
#include <string>

namespace outside {

class CReportConverter {
public:
  // ConvertReport's answers.
  enum Status : std::int32_t {
    kSucceeded = 0,
    kMemoryError = 1,
    kSourceError = 2,
    kTargetError = 3,
    kConversionFailed = 4,
    kNotFound = 5,
    kAuthorisationFailed = 7,
  };

  std::string m_strSourceFile;
  std::string m_strTargetFile;
  std::string m_strCubeLocation;
  std::int32_t m_nMode = 0;
  std::uint16_t m_nConnection = 0;

  // Reads the source report, marks it as written by this server and writes it to the target.
  std::int32_t ConvertReport();
};

}  // namespace outside
