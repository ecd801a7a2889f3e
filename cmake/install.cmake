# Installation under a prefix: zebsim in bin/, its shared library, the MPI module and the
# plug-ins in the private directory lib/zebsim/ (zebsim finds them relative to itself), the
# manual and the examples in share/doc/zebsim/. `cpack -G DEB` in a build directory makes a
# Debian package of the same tree.
set(ZEB_INSTALL_LIBDIR lib/zebsim)
set(ZEB_INSTALL_PLUGINDIR ${ZEB_INSTALL_LIBDIR}/plugins)
set(ZEB_INSTALL_DOCDIR share/doc/zebsim)

set_target_properties(zebsim PROPERTIES INSTALL_RPATH "$ORIGIN/../${ZEB_INSTALL_LIBDIR}")
target_compile_definitions(zebsim PRIVATE ZEB_INSTALLED_PLUGIN_DIR="../${ZEB_INSTALL_PLUGINDIR}"
                                          ZEB_INSTALLED_LIBRARY_DIR="../${ZEB_INSTALL_LIBDIR}")
install(TARGETS zebsim RUNTIME DESTINATION bin)
install(TARGETS zeb_services LIBRARY DESTINATION ${ZEB_INSTALL_LIBDIR})
if(TARGET zebsim_mpi)
  install(TARGETS zebsim_mpi LIBRARY DESTINATION ${ZEB_INSTALL_LIBDIR})
endif()
get_property(zeb_plugins GLOBAL PROPERTY ZEB_PLUGINS)
install(TARGETS ${zeb_plugins} LIBRARY DESTINATION ${ZEB_INSTALL_PLUGINDIR})
install(FILES README.md docs/netlist.md docs/architecture.md DESTINATION ${ZEB_INSTALL_DOCDIR})
install(DIRECTORY examples/ DESTINATION ${ZEB_INSTALL_DOCDIR}/examples FILES_MATCHING
        PATTERN "*.net")

set(CPACK_PACKAGE_NAME zebsim)
set(CPACK_PACKAGE_VENDOR "zebsim")
set(CPACK_PACKAGE_CONTACT "zebsim developers <zebsim@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "mixed-signal simulator running the ZEB library of compiled behavioural models")
set(CPACK_PACKAGE_INSTALL_DIRECTORY zebsim)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox")
include(CPack)
