# Installs the programs and tools, the libraries with their public headers (pw_public_headers in
# each library's CMakeLists.txt), an exported CMake package (namespace pw::, one component per
# group of libraries), one pkg-config file per library, the licence, the library pages and the
# programs' man pages.
include(CMakePackageConfigHelpers)

# pkg-config name | target | CMake component | description | our libraries it links (+: those
# its own headers include, which its users get too) | outside pkg-config modules it links
set(PW_LIBRARIES
  "charref|charref|engine|HTML character-reference decoding||"
  "unitext|unitext|engine|Unicode helpers over UTF-8||libutf8proc"
  "tarnwick|tarnwick|engine|Markdown engine: parser, document tree, HTML renderer|unitext charref|"
  "htmltok|htmltok|sanitizer|HTML tokenizer|charref|"
  "urlref|urlref|sanitizer|URL reference parsing and normal form||"
  "scourwell|scourwell|sanitizer|Allow-list HTML sanitiser|htmltok urlref unitext|re2 libutf8proc"
  "pagewright|pagewright_page|page|Markdown in, sanitised HTML out, in one call|+tarnwick +scourwell|"
  "types|types|types|Request envelope decoding||")
set(PW_COMPONENTS engine sanitizer page types)

# The prefix as seen from the pkg-config folder, so that the files work wherever the package is
# installed or moved to (pkg-config sets pcfiledir to the folder of the file it reads).
set(pc_folder ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${pc_folder})
  set(PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  string(REGEX REPLACE "[^/]+" ".." up ${pc_folder})
  set(PC_PREFIX "\${pcfiledir}/${up}")
endif()

foreach(component IN LISTS PW_COMPONENTS)
  set(pw_targets_${component})
endforeach()

foreach(entry IN LISTS PW_LIBRARIES)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 PC_NAME)
  list(GET fields 1 target)
  list(GET fields 2 component)
  list(GET fields 3 PC_DESCRIPTION)
  list(GET fields 4 ours)
  list(GET fields 5 outside)
  list(APPEND pw_targets_${component} ${target})
  get_target_property(public_headers ${target} HEADER_SET)
  if(NOT public_headers)
    message(FATAL_ERROR "${target} lists no public headers: call pw_public_headers in its "
                        "CMakeLists.txt")
  endif()

  if(BUILD_SHARED_LIBS)
    # Only the names of the installed headers are exported (cmake/exports/NAME.map).
    set(map ${CMAKE_SOURCE_DIR}/cmake/exports/${PC_NAME}.map)
    target_link_options(${target} PRIVATE LINKER:--version-script=${map})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION}
      SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  endif()

  # A shared library records what it links, so its users name only it and what its headers
  # show; a static archive records nothing, so a plain `pkg-config --libs` must name every
  # library under it.
  string(REPLACE " " ";" modules "${ours} ${outside}")
  set(public_modules ${modules})
  list(FILTER public_modules INCLUDE REGEX "^\\+")
  list(TRANSFORM modules REPLACE "^\\+" "")
  list(TRANSFORM public_modules REPLACE "^\\+" "")
  list(REMOVE_ITEM modules "" ${public_modules})
  if(BUILD_SHARED_LIBS)
    list(JOIN public_modules " " PC_REQUIRES)
    list(JOIN modules " " PC_REQUIRES_PRIVATE)
  else()
    list(APPEND public_modules ${modules})
    list(JOIN public_modules " " PC_REQUIRES)
    set(PC_REQUIRES_PRIVATE "")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/library.pc.in ${CMAKE_BINARY_DIR}/pkgconfig/${PC_NAME}.pc
                 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/pkgconfig/${PC_NAME}.pc DESTINATION ${pc_folder})
endforeach()

# bytewise and hugepage are header-only: no archive, and no pkg-config file of their own (the
# include folder that every library's file names holds their headers). Every component's
# targets link them.
set(cmake_folder ${CMAKE_INSTALL_LIBDIR}/cmake/pagewright_keywarden)
install(TARGETS bytewise hugepage EXPORT pagewright_keywarden-base
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT pagewright_keywarden-base NAMESPACE pw:: DESTINATION ${cmake_folder})
foreach(component IN LISTS PW_COMPONENTS)
  install(TARGETS ${pw_targets_${component}} EXPORT pagewright_keywarden-${component}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(EXPORT pagewright_keywarden-${component} NAMESPACE pw:: DESTINATION ${cmake_folder})
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/include/pagewright_keywarden/version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pagewright_keywarden)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/Config.cmake.in
  ${CMAKE_BINARY_DIR}/pagewright_keywardenConfig.cmake INSTALL_DESTINATION ${cmake_folder})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/pagewright_keywardenConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/pagewright_keywardenConfig.cmake
              ${CMAKE_BINARY_DIR}/pagewright_keywardenConfigVersion.cmake
        DESTINATION ${cmake_folder})

# The debugging tools go with the programs; the licence and the library pages with the docs.
install(TARGETS md-tree html-tokens RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/pagewright.1 ${CMAKE_SOURCE_DIR}/docs/man/keywarden.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/libraries.md ${CMAKE_SOURCE_DIR}/docs/tarnwick.md
              ${CMAKE_SOURCE_DIR}/docs/scourwell.md ${CMAKE_SOURCE_DIR}/docs/pagewright.md
              ${CMAKE_SOURCE_DIR}/docs/types.md ${CMAKE_SOURCE_DIR}/docs/platform.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
