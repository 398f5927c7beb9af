// The worker's database object: the host's geometry database with the
// fabrication-check section on top. Made with new, destroyed through the
// virtual destructor.
#pragma once

#include "tessaline/sdb_database.h"
#include "vantorel/dff_section.h"

class DFF_Database : public SDB_Database, public DFF_Section {
  public:
    DFF_Database();
    ~DFF_Database() override;

    // The section and every controller part reach the whole object.
    SDB_Database* GetDatabase() override;
};
