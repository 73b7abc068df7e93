# Running the cross-built Windows programs under Wine. Every run goes
# through the script wine-run in the build tree, which gives it this build's
# own Wine prefix; it is the cross-compiling emulator, so ctest runs the
# tests through it. MXP_WINE_FOUND says whether Wine is installed.
find_program(MXP_WINE NAMES wine64 wine HINTS /usr/lib/wine /usr/lib64/wine)
find_program(MXP_WINESERVER NAMES wineserver64 wineserver HINTS /usr/lib/wine /usr/lib64/wine)

if(MXP_WINE AND MXP_WINESERVER)
  set(MXP_WINE_FOUND ON)
  set(MXP_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(MXP_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${MXP_WINE_RUN}
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MXP_WINE_RUN})
else()
  set(MXP_WINE_FOUND OFF)
  message(WARNING "Wine not found (Debian packages wine and wine64): the Windows "
                  "program is built but its tests are skipped")
endif()
