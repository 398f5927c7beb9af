#include "dff_database.h"

DFF_Database::DFF_Database() : SDB_Database(20, 1), DFF_Section(nullptr) {
    ConstructControllers();
}

DFF_Database::~DFF_Database() {
    // The controllers go first; the section and database destructors follow.
    DestructControllers();
}

SDB_Database* DFF_Database::GetDatabase() {
    return this;
}
