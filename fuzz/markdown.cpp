// The Markdown engine alone, in the configuration pagewright uses.
#include "tarnwick/markdown.h"
#include "fuzz/target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarnwick::Run(fuzz::bytes(data, size), {tarnwick::WithNoExtensions()});
  return 0;
}
