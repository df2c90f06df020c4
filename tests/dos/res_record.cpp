/*
 * Logs four bytes of each name, returning its index as the offset.
 */
#include "res_record.h"

#include "textfile_res.h"

std::vector<std::string> res_names_found;

farptr res_find(farptr archive, char* name)
{
    res_names_found.emplace_back(name, 4);
    return far_make(far_seg(archive), uint16_t(res_names_found.size() - 1));
}
