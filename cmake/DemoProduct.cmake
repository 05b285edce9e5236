# Lays out the demo product as it ships, ready for ordovan-lint and for a
# look: examples/demo-product/APP with the stored copies that its INSTALL.LST
# names (build products of tests/wine/fixtures) and the stand-in for its
# main program. Run as a script:
#   cmake -DSOURCE=<examples/demo-product/APP> -DFIXTURES=<fixtures folder>
#         -DOUT=<folder that receives APP> -P DemoProduct.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${OUT}/APP)
file(COPY ${SOURCE} DESTINATION ${OUT})
file(STRINGS ${SOURCE}/INSTALL/INSTALL.LST lines)
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^;")
    continue()
  endif()
  # The eighth field is the stored copy's name.
  string(REGEX MATCH "^([^,]*,)([^,]*,)([^,]*,)([^,]*,)([^,]*,)([^,]*,)([^,]*,)([^,]*)" _ "${line}")
  set(stored "${CMAKE_MATCH_8}")
  file(COPY ${FIXTURES}/${stored} DESTINATION ${OUT}/APP/INSTALL)
endforeach()
file(COPY_FILE ${FIXTURES}/gui_fakemain.exe ${OUT}/APP/DEMOTERM.EXE)
