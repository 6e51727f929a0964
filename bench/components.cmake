# The sign pictures draw with Qt on the offscreen platform; their data files come from the
# program folder.
if(TARGET quarnel_components)
  target_link_libraries(${target} PRIVATE quarnel_components)
  add_dependencies(${target} quarnel_mimic_assets)
else()
  set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
endif()
