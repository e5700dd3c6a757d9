# Compiler settings shared by every target of the project.

add_library(pw_options INTERFACE)
target_compile_features(pw_options INTERFACE cxx_std_20)
target_compile_options(pw_options INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${PW_WERROR}>:-Werror>
  # Reproducible objects: no build folder in debug info or __FILE__.
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)

# g++ 12 at -O2 reports std::string concatenation inside libstdc++ as overlapping or
# uninitialised (GCC bugs 105329 and 105651); clang and the sanitizer builds still check both.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(pw_options INTERFACE -Wno-restrict -Wno-maybe-uninitialized)
endif()

# Each function in a section of its own, so that the static link can place the functions a
# request runs side by side (pagewright/CMakeLists.txt).
if(PW_STATIC_PROGRAMS AND NOT PW_SANITIZE)
  target_compile_options(pw_options INTERFACE -ffunction-sections)
endif()

if(PW_SANITIZE)
  target_compile_options(pw_options INTERFACE -fsanitize=address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(pw_options INTERFACE -fsanitize=address,undefined)
endif()

# pw_add_library(name SOURCES...) : one library per package, headers in the package folder.
function(pw_add_library name)
  add_library(${name} ${ARGN})
  add_library(pw::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}>
    $<BUILD_INTERFACE:${CMAKE_BINARY_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # The project's warnings and flags stay out of the exported targets.
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:pw_options>)
  target_compile_features(${name} PUBLIC cxx_std_20)
endfunction()

# pw_link_outside_library(name LIBRARY) : the outside library (a Debian package's, by its link
# name) that library `name` links privately, as the installed package names it. A static archive
# records no dependencies, so its users link the outside library too; a shared library records it
# itself. In the build tree the outside library comes through its imported target.
function(pw_link_outside_library name library)
  if(NOT BUILD_SHARED_LIBS)
    target_link_libraries(${name} INTERFACE $<INSTALL_INTERFACE:${library}>)
  endif()
endfunction()

# pw_public_headers(name HEADERS...) : the headers of library `name` that a caller includes,
# with every header of the package that they include in turn. They are installed; the other
# headers of the folder are the library's inside and stay in the source tree. Each installed
# header must compile on its own (tests/install checks the installed copies).
function(pw_public_headers name)
  target_sources(${name} PUBLIC FILE_SET HEADERS BASE_DIRS ${CMAKE_SOURCE_DIR} FILES ${ARGN})
endfunction()

# pw_add_program(name SOURCES...) : a program, linked statically when asked.
function(pw_add_program name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE pw_options)
  if(PW_STATIC_PROGRAMS AND NOT PW_SANITIZE)
    target_link_options(${name} PRIVATE -static)
  endif()
endfunction()
