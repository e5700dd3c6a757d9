# Run after a program is linked in function order (pagewright/CMakeLists.txt): says how many of
# the order file's names the link found, and warns when some are missing, since the list holds
# mangled names that a rename or a changed signature leaves behind without a word from the
# linker. Missing names cost only their placement; scripts/order-functions writes a fresh list.
#
#   cmake -DPROGRAM=<linked program> -DORDER=<order file> -DNM=<nm> -P check-function-order.cmake

execute_process(COMMAND ${NM} --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed)
  message(WARNING "could not list the symbols of ${PROGRAM}: its function order is unchecked")
  return()
endif()
# "address type name" lines; only the names matter.
string(REGEX REPLACE "[^\n]* [^ \n]+ ([^ \n]+)" "\\1" symbols "${symbols}")
string(REPLACE "\n" ";" symbols "${symbols}")

file(STRINGS ${ORDER} names REGEX "^[^#]")
list(LENGTH names listed)
set(missing ${names})
list(REMOVE_ITEM missing ${symbols})
list(LENGTH missing missingCount)
math(EXPR found "${listed} - ${missingCount}")
get_filename_component(program ${PROGRAM} NAME)
get_filename_component(order ${ORDER} NAME)
message(STATUS "${program}: the link found ${found} of the ${listed} functions in ${order}")
if(missingCount GREATER 0)
  list(JOIN missing "\n  " missingList)
  message(WARNING "${program}: ${missingCount} of the functions in ${order} are not in the link, "
                  "so they are placed in the default order (regenerate the list with "
                  "scripts/order-functions):\n  ${missingList}")
endif()
