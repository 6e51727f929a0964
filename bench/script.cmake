# The interpreter measured with the fakes and the pty simulator of the tests.
if(TARGET quarnel_test_support)
  target_link_libraries(${target} PRIVATE quarnel_test_support)
else()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
