// Forgetting and releasing every scan record, as folds over the records' registry
// (ScanRecords::all). In a file of their own: the once-a-paragraph folds inline every record's
// clear and release, and beside the scans they took the room the compiler leaves for inlining
// from the scans' hot paths (a 64 KB page cost 14,000 more instructions, callgrind).
#include <cstdint>
#include <tuple>

#include "tarnwick/scans.h"

namespace tarnwick::detail {

template <class P>
void ScanRecords<P>::forget() {
  std::apply([](auto&... r) { (r.clear(), ...); }, all());
}

template <class P>
void ScanRecords<P>::release(std::size_t floor, std::size_t minimum) {
  std::apply([&](auto&... r) { (releaseOne(r, floor, minimum), ...); }, all());
}

template void ScanRecords<std::uint32_t>::forget();
template void ScanRecords<std::uint64_t>::forget();
template void ScanRecords<std::uint32_t>::release(std::size_t, std::size_t);
template void ScanRecords<std::uint64_t>::release(std::size_t, std::size_t);

}  // namespace tarnwick::detail
