# Installs the programs, and the libraries with their public headers (pw_public_headers in each
# library's CMakeLists.txt), an exported CMake package (namespace pw::) and one pkg-config file
# per library, so another program can link them.
include(CMakePackageConfigHelpers)

# name | description | libraries it links, in link order | pkg-config modules it needs
set(PW_LIBRARIES
  "charref|HTML character-reference decoding|charref|"
  "unitext|Unicode helpers over UTF-8|unitext|libutf8proc"
  "htmltok|HTML tokenizer|htmltok charref|"
  "urlref|URL reference parsing and normal form|urlref|"
  "tarnwick|Markdown engine: parser, document tree, HTML renderer|tarnwick unitext charref|libutf8proc"
  "scourwell|Allow-list HTML sanitiser|scourwell htmltok urlref unitext charref|re2 libutf8proc"
  "types|Request envelope decoding|types|")

set(pw_installed_targets)
foreach(entry IN LISTS PW_LIBRARIES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 PC_DESCRIPTION)
  list(GET fields 2 libs)
  list(GET fields 3 PC_REQUIRES)
  list(APPEND pw_installed_targets ${name})
  get_target_property(public_headers ${name} HEADER_SET)
  if(NOT public_headers)
    message(FATAL_ERROR "${name} lists no public headers: call pw_public_headers in "
                        "${name}/CMakeLists.txt")
  endif()
  set(PC_NAME ${name})
  string(REPLACE " " " -l" PC_LIBS "-l${libs}")
  configure_file(${CMAKE_SOURCE_DIR}/cmake/library.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${name}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# bytewise and hugepage are header-only: no archive, and no pkg-config file of their own (the
# include folder that every library's file names holds their headers). Their targets are
# exported so that the libraries that link them can be imported.
install(TARGETS ${pw_installed_targets} bytewise hugepage pw_options EXPORT pagewright_keywardenTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_BINARY_DIR}/include/pagewright_keywarden/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pagewright_keywarden)
install(EXPORT pagewright_keywardenTargets NAMESPACE pw::
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pagewright_keywarden)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/Config.cmake.in
  ${CMAKE_BINARY_DIR}/pagewright_keywardenConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pagewright_keywarden)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/pagewright_keywardenConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/pagewright_keywardenConfig.cmake
              ${CMAKE_BINARY_DIR}/pagewright_keywardenConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/pagewright_keywarden)
