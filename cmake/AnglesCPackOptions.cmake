# Read by cpack once per generator: which components each package holds, and
# where they go.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL package_programs package_deb)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # A .deb's files start at the root; only archives have a top directory.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL package_programs package_archive)
endif()
