# Read by cpack once per generator: which components each package holds, and
# where they go. The build's list (AnglesPackaging.cmake) has them all; each
# package leaves out the others'.
if(CPACK_GENERATOR STREQUAL "DEB")
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL package_archive package_sqlite)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  # A .deb's files start at the root; only archives have a top directory.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL package_deb)
endif()
