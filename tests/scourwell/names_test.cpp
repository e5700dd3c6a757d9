// The name tables against the standard hash map: the same answers for every name, over
// the policy's own names, names that share their first eight bytes, and random ones, across the
// switch from scanning to the hashed index and with or without room reserved first.
#include "scourwell/names.h"
#include "scourwell/access.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "scourwell/policies.h"

namespace scourwell {
namespace {

// Short names over a small alphabet, so that many collide in their first bytes and some repeat;
// the empty name and names of more than fifteen bytes are among them.
std::vector<std::string> randomNames(std::size_t count, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> len(0, 18);
  std::uniform_int_distribution<int> byte(0, 5);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    const auto l = static_cast<std::size_t>(len(rng));
    std::string s(l % 3 == 0 ? l : l % 4, 'a');
    for (char& c : s)
      c = "ab1-\0A"[byte(rng)];
    names.push_back(s);
  }
  return names;
}

std::vector<std::string> policyNames() {
  const Policy ugc = UGCPolicy();
  const internal::policyView& p = internal::policyAccess::view(ugc);
  std::vector<std::string> names;
  for (const auto& [el, rule] : p.elsAndAttrs) {
    names.emplace_back(el);
    for (const auto& [attr, attrRule] : rule.attrs)
      names.emplace_back(attr);
  }
  return names;
}

// Fills a table with the first `n` of `names` and compares every lookup of all of them.
void checkAgainstStandard(const std::vector<std::string>& names, std::size_t n, bool reserve) {
  nameMap<std::size_t> map;
  std::unordered_map<std::string, std::size_t> wantMap;
  std::vector<std::string> order;  // first insertions, in order
  if (reserve) map.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& name = names[i];
    const bool added = map.try_emplace(name).second;
    EXPECT_EQ(added, !wantMap.contains(name)) << name;
    if (added) order.push_back(name);
    map[name] += i;
    wantMap[name] += i;
  }
  ASSERT_EQ(map.size(), wantMap.size());
  for (const std::string& name : names) {
    EXPECT_EQ(map.contains(name), wantMap.contains(name)) << name;
    const auto it = map.find(name);
    ASSERT_EQ(it != map.end(), wantMap.contains(name)) << name;
    if (it != map.end()) {
      EXPECT_EQ(it->first, name);
      EXPECT_EQ(it->second, wantMap.at(name)) << name;
    }
  }
  // Entries come back in the order they were added.
  std::size_t i = 0;
  for (const auto& [name, value] : map)
    EXPECT_EQ(name, order[i++]);
}

TEST(NameTables, AgreeWithTheStandardContainers) {
  std::vector<std::string> names = policyNames();
  // Names that agree in their first eight bytes, or differ only by trailing NULs.
  using namespace std::string_literals;
  for (const std::string& tricky : {"abcdefghij"s, "abcdefghik"s, "abcdefgh"s, "abcdefgh\0"s,
                                    "abcdefghijk"s, "a"s, "a\0"s, "a\0\0"s, ""s}) {
    names.push_back(tricky);
  }
  const std::vector<std::string> random = randomNames(400, 7);
  names.insert(names.end(), random.begin(), random.end());
  // Sizes on both sides of the switch to the index and of its growth steps.
  for (const std::size_t n :
       {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{9}, std::size_t{16},
        std::size_t{17}, std::size_t{33}, std::size_t{120}, names.size()}) {
    for (const bool reserve : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << " names, reserve " << reserve);
      checkAgainstStandard(names, n, reserve);
    }
  }
}

}  // namespace
}  // namespace scourwell
