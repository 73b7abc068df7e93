# Installable packages, made by CPack (cpack in the build tree, or
# packaging/make_packages.sh for all three):
# - on Linux, a Debian package and a .tar.gz of the static program, each
#   with the manual page, the copyright, the changelog, the editor support
#   (share/mxp) and the examples (share/doc/mxp/examples), and the language
#   server mxp-lsp with its manual page when it is built;
# - from the Windows build, a .zip of mxp.exe (and mxp-lsp.exe) with the
#   manuals as text, the licence (LICENSE.txt), the
#   editor support (editors/) and the examples (examples/).
# The install rules of the top-level CMakeLists.txt give the program, the
# editor support, the examples and, on Linux, the manual page as
# `cmake --install` puts them.

set(MXP_PACKAGE_CONTACT "mxp developers <mxp@users.noreply.example>"
    CACHE STRING "Maintainer named in the packages")

set(CPACK_PACKAGE_NAME mxp)
set(CPACK_PACKAGE_VENDOR "the mxp developers")
set(CPACK_PACKAGE_CONTACT ${MXP_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "macro preprocessor for assembly-language source")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
     "mxp reads an assembly-language source and the files it includes, carries"
     "out its % statements (macros, repetition blocks, conditionals, includes)"
     "and writes a macro expansion file that an assembler reads in place of the"
     "source. It accepts MS-DOS file names and keeps CR LF line ends.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

if(WIN32)
  # A folder to unpack anywhere: mxp.exe with the manual beside it.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
  find_program(MXP_GROFF groff)
  if(MXP_GROFF)
    # mxp.txt, and mxp-lsp.txt beside mxp-lsp.exe.
    set(pages mxp)
    if(MXP_LSP)
      list(APPEND pages mxp-lsp)
    endif()
    set(manuals "")
    foreach(page IN LISTS pages)
      set(manual ${CMAKE_BINARY_DIR}/${page}.txt)
      add_custom_command(OUTPUT ${manual}
                         COMMAND ${CMAKE_COMMAND} -DGROFF=${MXP_GROFF}
                                 -DPAGE=${PROJECT_SOURCE_DIR}/doc/${page}.1 -DOUT=${manual}
                                 -P ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
                         DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}.1
                                 ${CMAKE_CURRENT_LIST_DIR}/render_manual.cmake
                         COMMENT "Rendering the manual ${page}.1 as text")
      list(APPEND manuals ${manual})
    endforeach()
    add_custom_target(manual_text ALL DEPENDS ${manuals})
    install(FILES ${manuals} DESTINATION . COMPONENT manual)
  else()
    message(WARNING "groff not found (Debian package groff-base): the .zip will "
                    "have no manual")
  endif()
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)

  # What Debian wants beside the program: the manual page and the changelog
  # compressed, and the copyright, under share/doc/mxp. Only the packages
  # take these (`cmake --install` keeps the plain page).
  find_program(MXP_GZIP gzip REQUIRED)
  # The changelog is dated the day of the build, or of SOURCE_DATE_EPOCH.
  string(TIMESTAMP MXP_PACKAGE_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
  set(docs ${CMAKE_BINARY_DIR}/package-docs)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${docs}/changelog @ONLY)
  set(compressed "")
  set(pairs "${PROJECT_SOURCE_DIR}/doc/mxp.1|mxp.1.gz" "${docs}/changelog|changelog.gz")
  if(MXP_LSP)
    list(APPEND pairs "${PROJECT_SOURCE_DIR}/doc/mxp-lsp.1|mxp-lsp.1.gz")
  endif()
  foreach(pair IN LISTS pairs)
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 in)
    list(GET pair 1 out)
    add_custom_command(OUTPUT ${docs}/${out}
                       COMMAND ${CMAKE_COMMAND} -DGZIP=${MXP_GZIP} -DIN=${in} -DOUT=${docs}/${out}
                               -P ${CMAKE_CURRENT_LIST_DIR}/compress.cmake
                       DEPENDS ${in} ${CMAKE_CURRENT_LIST_DIR}/compress.cmake)
    list(APPEND compressed ${docs}/${out})
  endforeach()
  add_custom_target(package_docs ALL DEPENDS ${compressed})
  install(FILES ${docs}/mxp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT package_docs EXCLUDE_FROM_ALL)
  if(MXP_LSP)
    install(FILES ${docs}/mxp-lsp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT package_docs EXCLUDE_FROM_ALL)
  endif()
  install(FILES ${docs}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT package_docs EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME mxp
          COMPONENT debian EXCLUDE_FROM_ALL)
  # The Vim files as an optional Vim package, as dh_vim-addon lays one out:
  # a relative link from Debian's vimfiles/pack/dist-bundle/opt/mxp to
  # share/mxp/vim, which `packadd mxp` in a vimrc enables. Not enabled for
  # every user: it would take nasm sources for mxp's.
  set(vim_pack ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/pack/dist-bundle/opt)
  file(RELATIVE_PATH vim_link /${vim_pack} /${MXP_EDITORS_DESTINATION}/vim)
  file(MAKE_DIRECTORY ${docs}/vim-pack)
  file(CREATE_LINK ${vim_link} ${docs}/vim-pack/mxp SYMBOLIC)
  install(FILES ${docs}/vim-pack/mxp DESTINATION ${vim_pack} COMPONENT debian EXCLUDE_FROM_ALL)

  # One package of the program and those files, for each generator; the
  # Debian package also takes the component debian, and the .tar.gz holds
  # one folder (cpack_generator.cmake).
  set(CPACK_COMPONENTS_ALL program package_docs editors examples)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_generator.cmake)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MXP_PACKAGE_CONTACT})
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The program is linked statically: it depends on no other package.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
endif()

include(CPack)
