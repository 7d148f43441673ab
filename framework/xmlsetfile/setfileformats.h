#pragma once
// The words that tell the set-file formats apart. The 2D reader refuses a 3D
// keyword file by its keywords, as the 3D reader refuses a 2D command file
// by its words, so both readers find the vocabulary here.

#include <cstddef>

namespace Zp5d {

// The keywords of the older 3D keyword set files in their fixed order: a
// keyword's position selects its handling in the 3D reader.
inline constexpr const char* kKeywordSetFile3DWords[] = {
    "x_axis_visibility", "y_axis_visibility", "z_axis_visibility", "sub_title", "title",
    "cm_00", "cm_01", "cm_02", "cm_03", "cm_10", "cm_11", "cm_12", "cm_13",
    "cm_20", "cm_21", "cm_22", "cm_23", "cm_30", "cm_31", "cm_32", "cm_33",
    "contour_legend", "auto_max_limit", "auto_min_limit", "name-of-doping", "imp_menu_index",
    "legend_auto_mapping", "legend_mapping", "legend_nbr_of_colors", "legend_palette", "legend_type",
    "limit_select_type", "contour_max_imp_value", "contour_min_imp_value", "coord_selection", "coord_type",
    "X_REVERSE", "Y_REVERSE", "XY_SWAP", "ELEV", "PAN", "PITCH", "point_1", "point_2", "point_3",
    "project_vector_quantities", "three_points", "non-enable-contour-object", "display_mode_id", "draw_mode_id",
    "electrode", "electrode_label", "global_bbox_max", "global_bbox_min", "non-visible-object", "iso_surf",
    "iso_surf_draw_mode_id", "light0_color", "light0_enabled", "light0_intensity", "light0_latitude",
    "light0_longitude", "light1_color", "light1_enabled", "light1_intensity", "light1_latitude",
    "light1_longitude", "mat_info", "modelview_x_scale", "modelview_y_scale", "modelview_z_scale",
    "number-of-non-enable-contour-objects", "number-of-non-visible-objects", "overlay_line",
    "overlay_mode_active", "overlay_rectangle", "overlay_text", "proj_3d_aspect", "proj_3d_depth_cue",
    "proj_3d_z_far", "proj_3d_fovy", "proj_3d_height", "proj_3d_z_near", "proj_3d_type", "region",
    "region_color_type", "region_label", "region_legend",
    "sm_00", "sm_01", "sm_02", "sm_03", "sm_10", "sm_11", "sm_12", "sm_13",
    "sm_20", "sm_21", "sm_22", "sm_23", "sm_30", "sm_31", "sm_32", "sm_33",
    "ss_xyz", "show_cut_plane", "show_cut_plane_x_axis", "show_cut_plane_y_axis",
};

} // namespace Zp5d
