#pragma once
// Typed read access to the two documents of a VERLIS export: the reference
// file (TLM_REFERENCE: the establishment, its neighbours, divisions, training
// modules and nomenclatures) and the pupils file (TLM_ELEVES: pupils, persons
// and the links between them). One small class per element kind, one read
// per attribute or child, placed as the export places them; the import reads
// by name, whatever the order in the file. Absent texts read "", integers
// that are absent, empty or not numeric throw xml::XmlConvertError.

#include "platform/xml/XmlDoc.h"

#include <QList>
#include <QString>

namespace tlm::imports::verlis {

class Node
{
public:
    Node() = default;
    explicit Node(xml::XmlElement e) : m_e(e) {}
    bool isPresent() const { return !m_e.isNull(); }

protected:
    QString text(const char *child) const { return m_e.child(QLatin1String(child)).text(); }
    QString attr(const char *name) const { return m_e.attribute(QLatin1String(name)); }
    int childInt(const char *child) const { return xml::toInteger(text(child)); }
    int attrInt(const char *name) const { return xml::toInteger(attr(name)); }
    xml::XmlElement sub(const char *child) const { return m_e.child(QLatin1String(child)); }

    xml::XmlElement m_e;
};

// A collection element: its items counted and indexed in document order.
template <class Item>
class List : public Node
{
public:
    List() = default;
    List(xml::XmlElement e, const char *itemName) : Node(e), m_items(e.children(QLatin1String(itemName))) {}
    int Count() const { return int(m_items.size()); }
    Item Items(int index) const { return Item(m_items.at(index)); }

private:
    QList<xml::XmlElement> m_items;
};

#define VERLIS_TEXT(NAME)                                                                                              \
    QString NAME() const                                                                                               \
    {                                                                                                                  \
        return text(#NAME);                                                                                            \
    }

class Parametres : public Node
{
public:
    using Node::Node;
    VERLIS_TEXT(UAJ)
    VERLIS_TEXT(ANNEE_SCOLAIRE)
    VERLIS_TEXT(DATE_EXPORT)
    VERLIS_TEXT(HORODATAGE)
};

// ---- reference file

class Mef : public Node
{
public:
    using Node::Node;
    QString CODE_MEF() const { return attr("CODE_MEF"); }
    VERLIS_TEXT(FORMATION)
    VERLIS_TEXT(SPECIALITE)
    VERLIS_TEXT(LIBELLE_LONG)
};

class Regime : public Node
{
public:
    using Node::Node;
    QString CODE_REGIME() const { return attr("CODE_REGIME"); }
    VERLIS_TEXT(LIBELLE_COURT)
    VERLIS_TEXT(LIBELLE_LONG)
};

class LienParente : public Node
{
public:
    using Node::Node;
    QString CODE_PARENTE() const { return attr("CODE_PARENTE"); }
    VERLIS_TEXT(LIBELLE_COURT)
    VERLIS_TEXT(LIBELLE_LONG)
};

class Etablissement : public Node
{
public:
    using Node::Node;
    QString CODE_RNE() const { return attr("CODE_RNE"); }
    VERLIS_TEXT(CODE_SECTEUR)
    VERLIS_TEXT(SIGLE)
    VERLIS_TEXT(DENOM_PRINC)
    VERLIS_TEXT(DENOM_COMPL)
    VERLIS_TEXT(LIGNE1_ADRESSE)
    VERLIS_TEXT(LIGNE2_ADRESSE)
    VERLIS_TEXT(LIGNE3_ADRESSE)
    VERLIS_TEXT(LIGNE4_ADRESSE)
    VERLIS_TEXT(BOITE_POSTALE)
    VERLIS_TEXT(LL_COMMUNE_INSEE)
    VERLIS_TEXT(CODE_POSTAL)
    VERLIS_TEXT(COMMUNE_ETRANGERE)
};

class Division : public Node
{
public:
    using Node::Node;
    QString CODE_STRUCTURE() const { return attr("CODE_STRUCTURE"); }
    VERLIS_TEXT(LIBELLE_LONG)
};

// The establishment itself (DONNEES/UAJ).
class Uaj : public Node
{
public:
    using Node::Node;
    VERLIS_TEXT(NUM_SIREN)
    VERLIS_TEXT(DENOM_PRINC)
    VERLIS_TEXT(DENOM_COMPL)
    VERLIS_TEXT(NOM_RESP)
    VERLIS_TEXT(QUAL_RESP)
    VERLIS_TEXT(SIGLE)
    VERLIS_TEXT(CODE_ACADEMIE)
    VERLIS_TEXT(LIGNE1_ADRESSE)
    VERLIS_TEXT(LIGNE2_ADRESSE)
    VERLIS_TEXT(LIGNE3_ADRESSE)
    VERLIS_TEXT(LIGNE4_ADRESSE)
    VERLIS_TEXT(BOITE_POST)
    VERLIS_TEXT(COMMUNE_ETRANGERE)
    VERLIS_TEXT(TELEPHONE)
    VERLIS_TEXT(SECTEUR_CODE)
    VERLIS_TEXT(CODE_POSTAL)
    VERLIS_TEXT(LIBELLE_POSTAL)
};

class DonneesReference : public Node
{
public:
    using Node::Node;
    List<Mef> MEFS() const { return {sub("MEFS"), "MEF"}; }
    List<Regime> REGIMES() const { return {sub("REGIMES"), "REGIME"}; }
    List<LienParente> LIENS_PARENTE() const { return {sub("LIENS_PARENTE"), "LIEN_PARENTE"}; }
    List<Etablissement> ETABLISSEMENTS() const { return {sub("ETABLISSEMENTS"), "ETABLISSEMENT"}; }
    List<Division> DIVISIONS() const { return {sub("DIVISIONS"), "DIVISION"}; }
    Uaj UAJ() const { return Uaj(sub("UAJ")); }
};

class TlmReference : public Node
{
public:
    using Node::Node;
    QString VERSION() const { return attr("VERSION"); }
    Parametres PARAMETRES() const { return Parametres(sub("PARAMETRES")); }
    DonneesReference DONNEES() const { return DonneesReference(sub("DONNEES")); }
};

// ---- pupils file

class Adresse : public Node
{
public:
    using Node::Node;
    VERLIS_TEXT(LIGNE1_ADRESSE)
    VERLIS_TEXT(LIGNE2_ADRESSE)
    VERLIS_TEXT(LIGNE3_ADRESSE)
    VERLIS_TEXT(LIGNE4_ADRESSE)
    VERLIS_TEXT(BOITE_POSTALE)
    VERLIS_TEXT(COMMUNE_ETRANGERE)
    VERLIS_TEXT(CODE_POSTAL)
    VERLIS_TEXT(CODE_COMMUNE_INSEE)
    VERLIS_TEXT(LL_PAYS)
    VERLIS_TEXT(CODE_DEPARTEMENT)
    VERLIS_TEXT(LIBELLE_POSTAL)
};

// The pupil's establishment of last year.
class ScolariteAnDernier : public Node
{
public:
    using Node::Node;
    VERLIS_TEXT(CODE_RNE)
    VERLIS_TEXT(SIGLE)
    VERLIS_TEXT(DENOM_PRINC)
    VERLIS_TEXT(DENOM_COMPL)
    VERLIS_TEXT(LIGNE1_ADRESSE)
    VERLIS_TEXT(LIGNE2_ADRESSE)
    VERLIS_TEXT(LIGNE3_ADRESSE)
    VERLIS_TEXT(LIGNE4_ADRESSE)
    VERLIS_TEXT(BOITE_POSTALE)
    VERLIS_TEXT(COMMUNE_ETRANGERE)
    VERLIS_TEXT(LL_COMMUNE_INSEE)
};

class Eleve : public Node
{
public:
    using Node::Node;
    int ELEVE_ID() const { return attrInt("ELEVE_ID"); }
    int ELENOET() const { return attrInt("ELENOET"); }
    // The attribute as written, for messages.
    QString eleveIdText() const { return attr("ELEVE_ID"); }
    VERLIS_TEXT(NOM)
    VERLIS_TEXT(PRENOM)
    VERLIS_TEXT(PRENOM2)
    VERLIS_TEXT(PRENOM3)
    VERLIS_TEXT(DATE_NAISS)
    VERLIS_TEXT(TEL_PROFESSIONNEL)
    VERLIS_TEXT(DATE_SORTIE)
    VERLIS_TEXT(CODE_REGIME)
    VERLIS_TEXT(DATE_ENTREE)
    VERLIS_TEXT(CODE_STRUCTURE)
    VERLIS_TEXT(VILLE_NAISS)
    VERLIS_TEXT(TEL_PERSONNEL)
    VERLIS_TEXT(CODE_SEXE)
    VERLIS_TEXT(TEL_PORTABLE)
    VERLIS_TEXT(CODE_MEF)
    VERLIS_TEXT(CODE_DEPARTEMENT_NAISS)
    VERLIS_TEXT(CODE_COMMUNE_INSEE_NAISS)
    VERLIS_TEXT(LL_COMMUNE_INSEE_NAISS)
    int ADHESION_TRANSPORT() const { return childInt("ADHESION_TRANSPORT"); }
    Adresse ADRESSE() const { return Adresse(sub("ADRESSE")); }
    ScolariteAnDernier SCOLARITE_AN_DERNIER() const { return ScolariteAnDernier(sub("SCOLARITE_AN_DERNIER")); }
};

class Personne : public Node
{
public:
    using Node::Node;
    int PERSONNE_ID() const { return attrInt("PERSONNE_ID"); }
    QString personneIdText() const { return attr("PERSONNE_ID"); }
    VERLIS_TEXT(NOM)
    VERLIS_TEXT(PRENOM)
    VERLIS_TEXT(TEL_PERSONNEL)
    VERLIS_TEXT(TEL_PORTABLE)
    VERLIS_TEXT(TEL_PROFESSIONNEL)
    VERLIS_TEXT(MEL)
    Adresse ADRESSE() const { return Adresse(sub("ADRESSE")); }
};

// A link between a pupil and a person; ELEVE_ID is a child element here.
class ResponsableEleve : public Node
{
public:
    using Node::Node;
    int ELEVE_ID() const { return childInt("ELEVE_ID"); }
    int PERSONNE_ID() const { return childInt("PERSONNE_ID"); }
    QString personneIdText() const { return text("PERSONNE_ID"); }
    int RESP_LEGAL() const { return childInt("RESP_LEGAL"); }
    VERLIS_TEXT(CODE_PARENTE)
    int PERS_CONTACT() const { return childInt("PERS_CONTACT"); }
};

class DonneesEleves : public Node
{
public:
    using Node::Node;
    List<Eleve> ELEVES() const { return {sub("ELEVES"), "ELEVE"}; }
    List<Personne> PERSONNES() const { return {sub("PERSONNES"), "PERSONNE"}; }
    List<ResponsableEleve> RESPONSABLES() const { return {sub("RESPONSABLES"), "RESPONSABLE_ELEVE"}; }
};

class TlmEleves : public Node
{
public:
    using Node::Node;
    QString VERSION() const { return attr("VERSION"); }
    Parametres PARAMETRES() const { return Parametres(sub("PARAMETRES")); }
    DonneesEleves DONNEES() const { return DonneesEleves(sub("DONNEES")); }
};

#undef VERLIS_TEXT

} // namespace tlm::imports::verlis
