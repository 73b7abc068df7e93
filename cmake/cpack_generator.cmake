# Read by cpack once for each generator it runs (CPACK_PROJECT_CONFIG_FILE):
# the lintian overrides go into the Debian package alone, and the .tar.gz
# unpacks into one folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND CPACK_COMPONENTS_ALL debian)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
