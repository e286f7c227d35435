// Type codes of the metadata tree. A code names the kind of a node; containers and most record
// kinds own one bit, and every category-like kind carries bit 0x2 beside the bit of its role, so
// that a search for 0x2 that is not exact finds every category-like child.
#pragma once

#include <cstdint>

inline constexpr std::uint64_t kMetaNull = 0x0;
inline constexpr std::uint64_t kMetaReportRoot = 0x1;
inline constexpr std::uint64_t kMetaCategory = 0x2;
inline constexpr std::uint64_t kMetaXAxisCats = 0x4;
inline constexpr std::uint64_t kMetaYAxisCats = 0x8;
inline constexpr std::uint64_t kMetaSetLoc = 0x12;
inline constexpr std::uint64_t kMetaLevel = 0x40;
inline constexpr std::uint64_t kMetaLevels = 0x80;
inline constexpr std::uint64_t kMetaDimension = 0x100;
inline constexpr std::uint64_t kMetaDimensions = 0x200;
inline constexpr std::uint64_t kMetaFilter = 0x400;
inline constexpr std::uint64_t kMetaReportSettings = 0x800;
inline constexpr std::uint64_t kMetaCurrencies = 0x1000;
inline constexpr std::uint64_t kMetaCurrency = 0x2002;
inline constexpr std::uint64_t kMetaSets = 0x4000;
inline constexpr std::uint64_t kMetaParentageSet = 0x8000;
inline constexpr std::uint64_t kMetaAdvanceSet = 0x10000;
inline constexpr std::uint64_t kMetaFindSet = 0x20000;
inline constexpr std::uint64_t kMetaValueRestriction = 0x40000;
inline constexpr std::uint64_t kMetaSheetProperties = 0x80000;
inline constexpr std::uint64_t kMetaCubeRoot = 0x100000;
inline constexpr std::uint64_t kMetaXCodes = 0x200000;
inline constexpr std::uint64_t kMetaXCode = 0x400000;
inline constexpr std::uint64_t kMetaRankInfo = 0x1000000;
inline constexpr std::uint64_t kMetaRankCache = 0x2000000;
inline constexpr std::uint64_t kMetaRankOrdinal = 0x4000002;
inline constexpr std::uint64_t kMetaSetIncludeCats = 0x20000000;
inline constexpr std::uint64_t kMetaSetExcludeCats = 0x40000000;
inline constexpr std::uint64_t kMetaLabel = 0x80000002;
inline constexpr std::uint64_t kMetaSetLabel = 0x80000022;
inline constexpr std::uint64_t kMetaRankLabel = 0x80800002;
inline constexpr std::uint64_t kMetaRanking = 0x100000000;
inline constexpr std::uint64_t kMetaSortController = 0x200000000;
inline constexpr std::uint64_t kMetaValueRestrictions = 0x400000000;
inline constexpr std::uint64_t kMetaSelectedCats = 0x800000000;
// The category expression is made by construction only; the factory does not know it.
inline constexpr std::uint64_t kMetaCatExp = 0x1000000000;
inline constexpr std::uint64_t kMetaDummyLabel = 0x2080000002;
inline constexpr std::uint64_t kMetaIncludeCat = 0x4000000002;
inline constexpr std::uint64_t kMetaExcludeCat = 0x8000000002;
inline constexpr std::uint64_t kMetaSelectedCat = 0x10000000002;
inline constexpr std::uint64_t kMetaIncludeDrillPathCat = 0x20000000002;
inline constexpr std::uint64_t kMetaExcludeDrillPathCat = 0x40000000002;
inline constexpr std::uint64_t kMetaSetIncludeDrillPaths = 0x80000000000;
inline constexpr std::uint64_t kMetaSetExcludeDrillPaths = 0x100000000000;
inline constexpr std::uint64_t kMetaSetReference = 0x200000000000;
// A find subset that restricts an advanced subset; same class and name as kMetaSetReference.
inline constexpr std::uint64_t kMetaFindSetReference = 0x600000000000;
inline constexpr std::uint64_t kMetaNewsItem = 0x800000000000;
inline constexpr std::uint64_t kMetaDeployment = 0x1000000000000;
inline constexpr std::uint64_t kMetaDeploymentFilter = 0x2000000000000;

// Type matching of the tree's searches: exact compares the whole code; otherwise one common bit is
// enough, so a code of 0 matches nothing.
constexpr bool MetaTypeMatches(std::uint64_t type, std::uint64_t code, bool exact) {
  return exact ? type == code : (type & code) != 0;
}
