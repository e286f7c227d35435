// What an About box shows of a product: its name, version, build date and notices.
#pragma once

#include <cstdint>
#include <string>

class CProductInfo {
public:
  virtual ~CProductInfo() = default;

  virtual void GetBuildDate(std::int32_t& year, std::int32_t& month, std::int32_t& day) = 0;
  // `release` counts letters from 1 ('a'); 0 has none.
  virtual void GetVersion(std::int32_t& major, std::int32_t& minor, std::int32_t& release,
                          std::int32_t& build) = 0;
  virtual std::string GetProductName() = 0;
  virtual std::string GetProductNameSuffix() = 0;
  virtual std::string GetCopyrightNotice() = 0;
  virtual std::string GetTrademarkNotice() = 0;
  virtual std::string GetVersionSuffix() = 0;
  virtual std::string GetAboutTitle() = 0;
};

// A build date text of the compiler's form, "Jan 14 2000": the year from its last four
// characters, the month's number (0 for none), the day from its two day characters, a blank
// counting as 0.
void ParseBuildDate(const std::string& text, std::int32_t& year, std::int32_t& month,
                    std::int32_t& day);
