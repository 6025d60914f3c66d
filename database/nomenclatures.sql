/*
 * TELMORA main database, version 7.0: the delivered nomenclatures.
 *
 * Ids that the program relies on (do not renumber):
 *  - F_MOTIF: accident types 1-8 and 32, follow-ups 13-16 and 31, medical
 *    certificate 33, needs: every other id above 8 (log book columns: 9 and 10
 *    exemptions, 19 and 20 care, 21-23 and 25-28, 29 and 30 emergency
 *    contraception). The accident page handles types by their position in
 *    the list of selectable types ordered by MOTLIB: 0 non-school, 1-2 school,
 *    3-7 work. The labels below sort in that order ("Non..." < "Scolaire..." <
 *    "Travail...") with type 3, retired, out of the list; loading by MOTID
 *    (1-3 school, 4-7 and 32 work, 8 none) then agrees with the positions.
 *  - F_IDISP: DISPI is the position in the list ordered by DISPL plus one, so
 *    the labels sort in id order; 1 atelier, 3 and 4 physical education.
 *  - F_DEST 1-3, F_LIAI 1-22, F_AVIS 0-13, F_TABNI DD 01 02 05 08 09: log book
 *    columns and registers; F_LIEU 13 "Autres"; F_PRO 5 the nurse.
 *  - F_SIEGEL: seat numbers in ranges, grouped by STAT_ACC_SL2.
 */

INSERT INTO F_VERSION (NUMVERS, ANNEE) VALUES ('7.0', NULL);

/* ----------------------------------------------------------- professions */
INSERT INTO F_PRO VALUES (1, 'Médecin de l''Education nat.');
INSERT INTO F_PRO VALUES (2, 'Médecin généraliste');
INSERT INTO F_PRO VALUES (3, 'Médecin spécialiste');
INSERT INTO F_PRO VALUES (4, 'Assistant(e) social(e)');
INSERT INTO F_PRO VALUES (5, 'Infirmier(ère)');
INSERT INTO F_PRO VALUES (6, 'Psychologue');
INSERT INTO F_PRO VALUES (7, 'Chirurgien-dentiste');
INSERT INTO F_PRO VALUES (8, 'Masseur-kinésithérapeute');
INSERT INTO F_PRO VALUES (9, 'Orthophoniste');
INSERT INTO F_PRO VALUES (10, 'Secrétaire médicale');
INSERT INTO F_PRO VALUES (11, 'Autre profession');

/* ------------------------------------------------------ places (F_LIEU) */
INSERT INTO F_LIEU VALUES (1, 'Cour de récréation');
INSERT INTO F_LIEU VALUES (2, 'Salle de classe');
INSERT INTO F_LIEU VALUES (3, 'Gymnase');
INSERT INTO F_LIEU VALUES (4, 'Terrain de sport');
INSERT INTO F_LIEU VALUES (5, 'Atelier');
INSERT INTO F_LIEU VALUES (6, 'Laboratoire');
INSERT INTO F_LIEU VALUES (7, 'Escaliers');
INSERT INTO F_LIEU VALUES (8, 'Couloirs');
INSERT INTO F_LIEU VALUES (9, 'Restaurant scolaire');
INSERT INTO F_LIEU VALUES (10, 'Internat');
INSERT INTO F_LIEU VALUES (11, 'Trajet domicile - établissement');
INSERT INTO F_LIEU VALUES (12, 'Sortie ou voyage scolaire');
INSERT INTO F_LIEU VALUES (13, 'Autres');
INSERT INTO F_LIEU VALUES (14, 'Sanitaires');
INSERT INTO F_LIEU VALUES (15, 'Piscine');
INSERT INTO F_LIEU VALUES (16, 'Lieu de stage en entreprise');

/* ------------------------------------------------ infirmary code families */
/* NS: nature of a visit, TABLIC = the letter stored in PNAT. */
INSERT INTO F_TABNI VALUES ('NS', '01', 'P', 'Passage', NULL);
INSERT INTO F_TABNI VALUES ('NS', '02', 'S', 'Séjour temporaire', NULL);
INSERT INTO F_TABNI VALUES ('NS', '03', 'A', 'Elève présent la nuit', NULL);
INSERT INTO F_TABNI VALUES ('NS', '04', 'H', 'Hors présence', NULL);
INSERT INTO F_TABNI VALUES ('NS', '05', 'E', 'Passage erroné', NULL);

/* ME: care offered while typing the care given (labels only). */
INSERT INTO F_TABNI VALUES ('ME', '01', NULL, 'Repos', NULL);
INSERT INTO F_TABNI VALUES ('ME', '02', NULL, 'Désinfection', NULL);
INSERT INTO F_TABNI VALUES ('ME', '03', NULL, 'Pansement', NULL);
INSERT INTO F_TABNI VALUES ('ME', '04', NULL, 'Paracétamol', NULL);
INSERT INTO F_TABNI VALUES ('ME', '05', NULL, 'Antispasmodique', NULL);
INSERT INTO F_TABNI VALUES ('ME', '06', NULL, 'Pommade anti-inflammatoire', NULL);
INSERT INTO F_TABNI VALUES ('ME', '07', NULL, 'Collyre', NULL);
INSERT INTO F_TABNI VALUES ('ME', '08', NULL, 'Sérum physiologique', NULL);
INSERT INTO F_TABNI VALUES ('ME', '09', NULL, 'Crème apaisante', NULL);
INSERT INTO F_TABNI VALUES ('ME', '10', NULL, 'Boisson sucrée', NULL);
INSERT INTO F_TABNI VALUES ('ME', '11', NULL, 'Prise de température', NULL);
INSERT INTO F_TABNI VALUES ('ME', '12', NULL, 'Prise de tension artérielle', NULL);
INSERT INTO F_TABNI VALUES ('ME', '13', NULL, 'Glycémie capillaire', NULL);
INSERT INTO F_TABNI VALUES ('ME', '14', NULL, 'Bronchodilatateur (P.A.I.)', NULL);
INSERT INTO F_TABNI VALUES ('ME', '15', NULL, 'Strapping', NULL);
INSERT INTO F_TABNI VALUES ('ME', '16', NULL, 'Attelle', NULL);
INSERT INTO F_TABNI VALUES ('ME', '17', NULL, 'Bouillotte', NULL);
INSERT INTO F_TABNI VALUES ('ME', '18', NULL, 'Mouchage, lavage de nez', NULL);
INSERT INTO F_TABNI VALUES ('ME', '19', NULL, 'Entretien infirmier', NULL);
INSERT INTO F_TABNI VALUES ('ME', '20', NULL, 'Surveillance', NULL);
INSERT INTO F_TABNI VALUES ('ME', '21', NULL, 'Glace', NULL);
INSERT INTO F_TABNI VALUES ('ME', '22', NULL, 'Eau de mélisse', NULL);

/* SY: symptoms offered while typing the symptoms (labels only). */
INSERT INTO F_TABNI VALUES ('SY', '01', NULL, 'Céphalées', NULL);
INSERT INTO F_TABNI VALUES ('SY', '02', NULL, 'Douleurs abdominales', NULL);
INSERT INTO F_TABNI VALUES ('SY', '03', NULL, 'Nausées', NULL);
INSERT INTO F_TABNI VALUES ('SY', '04', NULL, 'Vomissements', NULL);
INSERT INTO F_TABNI VALUES ('SY', '05', NULL, 'Fièvre', NULL);
INSERT INTO F_TABNI VALUES ('SY', '06', NULL, 'Malaise', NULL);
INSERT INTO F_TABNI VALUES ('SY', '07', NULL, 'Vertiges', NULL);
INSERT INTO F_TABNI VALUES ('SY', '08', NULL, 'Toux', NULL);
INSERT INTO F_TABNI VALUES ('SY', '09', NULL, 'Maux de gorge', NULL);
INSERT INTO F_TABNI VALUES ('SY', '10', NULL, 'Douleurs dentaires', NULL);
INSERT INTO F_TABNI VALUES ('SY', '11', NULL, 'Dysménorrhée', NULL);
INSERT INTO F_TABNI VALUES ('SY', '12', NULL, 'Fatigue', NULL);
INSERT INTO F_TABNI VALUES ('SY', '13', NULL, 'Anxiété, angoisse', NULL);
INSERT INTO F_TABNI VALUES ('SY', '14', NULL, 'Epistaxis', NULL);
INSERT INTO F_TABNI VALUES ('SY', '15', NULL, 'Plaie', NULL);
INSERT INTO F_TABNI VALUES ('SY', '16', NULL, 'Piqûre d''insecte', NULL);
INSERT INTO F_TABNI VALUES ('SY', '17', NULL, 'Réaction allergique', NULL);
INSERT INTO F_TABNI VALUES ('SY', '18', NULL, 'Eruption cutanée', NULL);
INSERT INTO F_TABNI VALUES ('SY', '19', NULL, 'Douleurs musculaires', NULL);
INSERT INTO F_TABNI VALUES ('SY', '20', NULL, 'Traumatisme', NULL);
INSERT INTO F_TABNI VALUES ('SY', '21', NULL, 'Crise d''asthme', NULL);
INSERT INTO F_TABNI VALUES ('SY', '22', NULL, 'Troubles du sommeil', NULL);

/* AR: who is to see the pupil again. */
INSERT INTO F_TABNI VALUES ('AR', '01', NULL, 'Infirmier(ère)', NULL);
INSERT INTO F_TABNI VALUES ('AR', '02', NULL, 'Médecin de l''Education nationale', NULL);
INSERT INTO F_TABNI VALUES ('AR', '03', NULL, 'Assistant(e) social(e)', NULL);
INSERT INTO F_TABNI VALUES ('AR', '04', NULL, 'Psychologue de l''Education nat.', NULL);
INSERT INTO F_TABNI VALUES ('AR', '05', NULL, 'Conseiller principal d''éducation', NULL);
INSERT INTO F_TABNI VALUES ('AR', '06', NULL, 'Médecin traitant', NULL);

/* VM: category of who saw the person. */
INSERT INTO F_TABNI VALUES ('VM', '01', NULL, 'Infirmier(ère)', NULL);
INSERT INTO F_TABNI VALUES ('VM', '02', NULL, 'Médecin de l''Education nationale', NULL);
INSERT INTO F_TABNI VALUES ('VM', '03', NULL, 'Médecin extérieur', NULL);
INSERT INTO F_TABNI VALUES ('VM', '04', NULL, 'Assistant(e) social(e)', NULL);
INSERT INTO F_TABNI VALUES ('VM', '05', NULL, 'Psychologue', NULL);
INSERT INTO F_TABNI VALUES ('VM', '06', NULL, 'Secouristes (pompiers, SAMU)', NULL);

/* DD: screening requested by (log book: 01 ME, 02 I, 05 E, 08 F, 09 CE). */
INSERT INTO F_TABNI VALUES ('DD', '01', NULL, 'Médecin de l''Education nationale', NULL);
INSERT INTO F_TABNI VALUES ('DD', '02', NULL, 'Infirmier(ère)', NULL);
INSERT INTO F_TABNI VALUES ('DD', '03', NULL, 'Assistant(e) social(e)', NULL);
INSERT INTO F_TABNI VALUES ('DD', '04', NULL, 'Enseignant', NULL);
INSERT INTO F_TABNI VALUES ('DD', '05', NULL, 'Elève', NULL);
INSERT INTO F_TABNI VALUES ('DD', '06', NULL, 'Conseiller principal d''éducation', NULL);
INSERT INTO F_TABNI VALUES ('DD', '07', NULL, 'Psychologue', NULL);
INSERT INTO F_TABNI VALUES ('DD', '08', NULL, 'Famille', NULL);
INSERT INTO F_TABNI VALUES ('DD', '09', NULL, 'Chef d''établissement', NULL);

/* AF: notice made by. */
INSERT INTO F_TABNI VALUES ('AF', '01', NULL, 'Infirmier(ère)', NULL);
INSERT INTO F_TABNI VALUES ('AF', '02', NULL, 'Médecin de l''Education nationale', NULL);
INSERT INTO F_TABNI VALUES ('AF', '03', NULL, 'Médecin traitant', NULL);

/* DI: author of an exemption; 02 is the nurse. */
INSERT INTO F_TABNI VALUES ('DI', '01', NULL, 'Médecin de l''Education nationale', NULL);
INSERT INTO F_TABNI VALUES ('DI', '02', NULL, 'Infirmier(ère)', NULL);
INSERT INTO F_TABNI VALUES ('DI', '03', NULL, 'Médecin traitant', NULL);
INSERT INTO F_TABNI VALUES ('DI', '04', NULL, 'Médecin spécialiste', NULL);
INSERT INTO F_TABNI VALUES ('DI', '05', NULL, 'Famille', NULL);

/* AN: nature of an accident. */
INSERT INTO F_TABNI VALUES ('AN', '01', NULL, 'Bénin', NULL);
INSERT INTO F_TABNI VALUES ('AN', '02', NULL, 'Déclaré', NULL);

/* AS: side or situation of a lesion. */
INSERT INTO F_TABNI VALUES ('AS', '01', NULL, 'Droite', NULL);
INSERT INTO F_TABNI VALUES ('AS', '02', NULL, 'Gauche', NULL);
INSERT INTO F_TABNI VALUES ('AS', '03', NULL, 'Bilatérale', NULL);
INSERT INTO F_TABNI VALUES ('AS', '04', NULL, 'Médiane', NULL);
INSERT INTO F_TABNI VALUES ('AS', '05', NULL, 'Non précisée', NULL);

/* VA: natures of vaccination acts; AJ (up to date) is never offered. */
INSERT INTO F_TABNI VALUES ('VA', 'CO', NULL, 'Contrôle', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'C-', NULL, 'Contrôle Négatif', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'C+', NULL, 'Contrôle Positif', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'I1', NULL, 'Injection Première', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'I2', NULL, 'Injection Deuxième', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'I3', NULL, 'Injection Troisième', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'R6', NULL, 'Rappel 6 mois', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'R1', NULL, 'Rappel 1 an', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'R5', NULL, 'Rappel 5 ans', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'RD', NULL, 'Rappel 10 ans', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'VA', NULL, 'Vaccination', NULL);
INSERT INTO F_TABNI VALUES ('VA', 'AJ', NULL, 'A jour', 'F');

/* RE: capacity of the person responsible for the pupil. */
INSERT INTO F_TABNI VALUES ('RE', '01', NULL, 'Père', NULL);
INSERT INTO F_TABNI VALUES ('RE', '02', NULL, 'Mère', NULL);
INSERT INTO F_TABNI VALUES ('RE', '03', NULL, 'Tuteur, tutrice', NULL);
INSERT INTO F_TABNI VALUES ('RE', '04', NULL, 'Famille d''accueil', NULL);
INSERT INTO F_TABNI VALUES ('RE', '05', NULL, 'Aide sociale à l''enfance', NULL);
INSERT INTO F_TABNI VALUES ('RE', '06', NULL, 'Elève majeur', NULL);
INSERT INTO F_TABNI VALUES ('RE', '07', NULL, 'Autre', NULL);

/* ------------------------------------------------------ reasons (F_MOTIF) */
/* Accident types. */
INSERT INTO F_MOTIF VALUES (8,  'Non scolaire', NULL);
INSERT INTO F_MOTIF VALUES (1,  'Scolaire : E.P.S.', NULL);
INSERT INTO F_MOTIF VALUES (2,  'Scolaire : vie scolaire', NULL);
INSERT INTO F_MOTIF VALUES (3,  'Scolaire : trajet (ancienne codification)', 'F');
INSERT INTO F_MOTIF VALUES (4,  'Travail : E.P.S.', NULL);
INSERT INTO F_MOTIF VALUES (5,  'Travail : vie scolaire', NULL);
INSERT INTO F_MOTIF VALUES (6,  'Travail : trajet', NULL);
INSERT INTO F_MOTIF VALUES (7,  'Travail : atelier', NULL);
INSERT INTO F_MOTIF VALUES (32, 'Travail : personnel', NULL);
/* Needs. */
INSERT INTO F_MOTIF VALUES (9,  'Dispense ponctuelle d''atelier', NULL);
INSERT INTO F_MOTIF VALUES (10, 'Dispense ponctuelle d''E.P.S.', NULL);
INSERT INTO F_MOTIF VALUES (11, 'Bilan de santé', NULL);
INSERT INTO F_MOTIF VALUES (12, 'Hygiène corporelle', NULL);
INSERT INTO F_MOTIF VALUES (17, 'Difficultés scolaires', NULL);
INSERT INTO F_MOTIF VALUES (18, 'Difficultés familiales', NULL);
INSERT INTO F_MOTIF VALUES (19, 'Soins et traitements', NULL);
INSERT INTO F_MOTIF VALUES (20, 'Traitement médical au long cours', NULL);
INSERT INTO F_MOTIF VALUES (21, 'Ecoute, relation d''aide', NULL);
INSERT INTO F_MOTIF VALUES (22, 'Conseils en santé', NULL);
INSERT INTO F_MOTIF VALUES (23, 'Renseignements, ressources', NULL);
INSERT INTO F_MOTIF VALUES (24, 'Conduites addictives', NULL);
INSERT INTO F_MOTIF VALUES (25, 'Maltraitance', NULL);
INSERT INTO F_MOTIF VALUES (26, 'Violences sexuelles', NULL);
INSERT INTO F_MOTIF VALUES (27, 'Evènement grave', NULL);
INSERT INTO F_MOTIF VALUES (28, 'Maladie transmissible', NULL);
INSERT INTO F_MOTIF VALUES (29, 'Contraception d''urgence demandée', NULL);
INSERT INTO F_MOTIF VALUES (30, 'Contraception d''urgence administrée', NULL);
INSERT INTO F_MOTIF VALUES (34, 'Harcèlement', NULL);
INSERT INTO F_MOTIF VALUES (35, 'Mal-être, souffrance psychique', NULL);
/* Nurse's follow-ups. */
INSERT INTO F_MOTIF VALUES (13, 'Suivi : élève porteur de maladie chronique', NULL);
INSERT INTO F_MOTIF VALUES (14, 'Suivi : élève en situation de handicap', NULL);
INSERT INTO F_MOTIF VALUES (15, 'Suivi : conduites à risques', NULL);
INSERT INTO F_MOTIF VALUES (16, 'Suivi : difficultés psychologiques', NULL);
INSERT INTO F_MOTIF VALUES (31, 'Suivi : autre', NULL);
/* Medical certificate box of the visit page. */
INSERT INTO F_MOTIF VALUES (33, 'Certificat médical', NULL);

/* -------------------------------------------------- orientations (F_DEST) */
INSERT INTO F_DEST VALUES (1, 'Retour en activité scolaire', NULL);
INSERT INTO F_DEST VALUES (2, 'Prise en charge par la famille', NULL);
INSERT INTO F_DEST VALUES (3, 'Hôpital', NULL);
INSERT INTO F_DEST VALUES (4, 'Maintien à l''infirmerie', NULL);
INSERT INTO F_DEST VALUES (5, 'Consultation médicale extérieure', NULL);
INSERT INTO F_DEST VALUES (6, 'Retour à l''internat', NULL);
INSERT INTO F_DEST VALUES (7, 'Autre orientation', NULL);

/* ------------------------------------------------------ liaisons (F_LIAI) */
INSERT INTO F_LIAI VALUES (1,  'Famille avisée', NULL);
INSERT INTO F_LIAI VALUES (2,  'Famille reçue', NULL);
INSERT INTO F_LIAI VALUES (3,  'Médecin de l''Education nationale', NULL);
INSERT INTO F_LIAI VALUES (4,  'Médecin de famille', NULL);
INSERT INTO F_LIAI VALUES (5,  'Appel 15 ou 18', NULL);
INSERT INTO F_LIAI VALUES (6,  'Assistant(e) social(e)', NULL);
INSERT INTO F_LIAI VALUES (7,  'Psychologue de l''Education nationale', NULL);
INSERT INTO F_LIAI VALUES (8,  'Infirmier(ère) d''un autre établissement', NULL);
INSERT INTO F_LIAI VALUES (9,  'Médecin d''un établissement de soins', NULL);
INSERT INTO F_LIAI VALUES (10, 'Médecin spécialiste', NULL);
INSERT INTO F_LIAI VALUES (11, 'Vie scolaire', NULL);
INSERT INTO F_LIAI VALUES (12, 'Vie scolaire : C.P.E. (ancienne codification)', 'F');
INSERT INTO F_LIAI VALUES (13, 'Chef d''établissement', NULL);
INSERT INTO F_LIAI VALUES (14, 'Professeur principal', NULL);
INSERT INTO F_LIAI VALUES (15, 'Professeur d''E.P.S.', NULL);
INSERT INTO F_LIAI VALUES (16, 'Centre médico-psychologique', NULL);
INSERT INTO F_LIAI VALUES (17, 'Centre de planification familiale', NULL);
INSERT INTO F_LIAI VALUES (18, 'Aide sociale à l''enfance', NULL);
INSERT INTO F_LIAI VALUES (19, 'Gendarmerie, police', NULL);
INSERT INTO F_LIAI VALUES (20, 'Maison des adolescents', NULL);
INSERT INTO F_LIAI VALUES (21, 'Pharmacie', NULL);
INSERT INTO F_LIAI VALUES (22, 'Autre partenaire', NULL);

/* ----------------------------------------------- exemption types (F_IDISP) */
INSERT INTO F_IDISP VALUES (1, 'Atelier', NULL);
INSERT INTO F_IDISP VALUES (2, 'Autre enseignement', NULL);
INSERT INTO F_IDISP VALUES (3, 'E.P.S. partielle', NULL);
INSERT INTO F_IDISP VALUES (4, 'E.P.S. totale', NULL);

/* -------------------------------------------------------- notices (F_AVIS) */
INSERT INTO F_AVIS VALUES (0,  'Non codifié', NULL);
INSERT INTO F_AVIS VALUES (1,  'Audition', NULL);
INSERT INTO F_AVIS VALUES (2,  'Vue', NULL);
INSERT INTO F_AVIS VALUES (3,  'Poids', NULL);
INSERT INTO F_AVIS VALUES (4,  'Taille', NULL);
INSERT INTO F_AVIS VALUES (5,  'Statique vertébrale', NULL);
INSERT INTO F_AVIS VALUES (6,  'Bucco-dentaire', NULL);
INSERT INTO F_AVIS VALUES (7,  'Vaccination', NULL);
INSERT INTO F_AVIS VALUES (8,  'Vaccination hépatite B', NULL);
INSERT INTO F_AVIS VALUES (9,  'Vaccination R.O.R.', NULL);
INSERT INTO F_AVIS VALUES (10, 'Etat cutané', NULL);
INSERT INTO F_AVIS VALUES (11, 'Test tuberculinique', NULL);
INSERT INTO F_AVIS VALUES (12, 'Comportement', NULL);
INSERT INTO F_AVIS VALUES (13, 'Hygiène de vie', NULL);

/* ------------------------------------- detailed circumstances (F_ACCCD) */
INSERT INTO F_ACCCD VALUES (1, NULL, 'Utilisation d''une machine');
INSERT INTO F_ACCCD VALUES (1, 1, 'Machine-outil fixe (tour, fraiseuse, perceuse à colonne)');
INSERT INTO F_ACCCD VALUES (1, 2, 'Machine à bois (scie, raboteuse, toupie)');
INSERT INTO F_ACCCD VALUES (1, 3, 'Machine de cuisine ou de boulangerie');
INSERT INTO F_ACCCD VALUES (2, NULL, 'Utilisation d''un outil');
INSERT INTO F_ACCCD VALUES (2, 1, 'Outil à main (marteau, tournevis, cutter)');
INSERT INTO F_ACCCD VALUES (2, 2, 'Outil électroportatif (meuleuse, perceuse, ponceuse)');
INSERT INTO F_ACCCD VALUES (2, 3, 'Couteau, ustensile de cuisine');
INSERT INTO F_ACCCD VALUES (3, NULL, 'Manutention');
INSERT INTO F_ACCCD VALUES (3, 1, 'Port d''une charge');
INSERT INTO F_ACCCD VALUES (3, 2, 'Chute d''un objet manipulé');
INSERT INTO F_ACCCD VALUES (4, NULL, 'Chute de plain-pied');
INSERT INTO F_ACCCD VALUES (4, 1, 'Sol glissant ou encombré');
INSERT INTO F_ACCCD VALUES (4, 2, 'Trébuchement');
INSERT INTO F_ACCCD VALUES (5, NULL, 'Chute de hauteur');
INSERT INTO F_ACCCD VALUES (5, 1, 'Echelle, escabeau');
INSERT INTO F_ACCCD VALUES (5, 2, 'Escalier');
INSERT INTO F_ACCCD VALUES (6, NULL, 'Contact avec un produit ou une surface');
INSERT INTO F_ACCCD VALUES (6, 1, 'Produit chimique');
INSERT INTO F_ACCCD VALUES (6, 2, 'Surface ou liquide chaud');
INSERT INTO F_ACCCD VALUES (6, 3, 'Courant électrique');
INSERT INTO F_ACCCD VALUES (7, NULL, 'Projection');
INSERT INTO F_ACCCD VALUES (7, 1, 'Copeaux, éclats');
INSERT INTO F_ACCCD VALUES (7, 2, 'Liquide');
INSERT INTO F_ACCCD VALUES (8, NULL, 'Activité physique et sportive');
INSERT INTO F_ACCCD VALUES (8, 1, 'Sport collectif');
INSERT INTO F_ACCCD VALUES (8, 2, 'Gymnastique, agrès');
INSERT INTO F_ACCCD VALUES (8, 3, 'Athlétisme');
INSERT INTO F_ACCCD VALUES (9, NULL, 'Autre circonstance');

/* --------------------------------------------------- lesion seats (F_SIEGEL) */
/* 1-19 head and neck. */
INSERT INTO F_SIEGEL VALUES (1,  'Crâne, cuir chevelu');
INSERT INTO F_SIEGEL VALUES (2,  'Front');
INSERT INTO F_SIEGEL VALUES (3,  'Oeil');
INSERT INTO F_SIEGEL VALUES (4,  'Oreille');
INSERT INTO F_SIEGEL VALUES (5,  'Nez');
INSERT INTO F_SIEGEL VALUES (6,  'Bouche, lèvres');
INSERT INTO F_SIEGEL VALUES (7,  'Dents');
INSERT INTO F_SIEGEL VALUES (8,  'Face (autre)');
INSERT INTO F_SIEGEL VALUES (9,  'Menton, mâchoire');
INSERT INTO F_SIEGEL VALUES (10, 'Cou');
/* 20-29 trunk. */
INSERT INTO F_SIEGEL VALUES (20, 'Thorax');
INSERT INTO F_SIEGEL VALUES (21, 'Dos');
INSERT INTO F_SIEGEL VALUES (22, 'Colonne vertébrale');
INSERT INTO F_SIEGEL VALUES (23, 'Abdomen');
INSERT INTO F_SIEGEL VALUES (24, 'Bassin');
INSERT INTO F_SIEGEL VALUES (25, 'Organes génitaux');
/* 30-49 upper limbs. */
INSERT INTO F_SIEGEL VALUES (30, 'Epaule');
INSERT INTO F_SIEGEL VALUES (31, 'Bras');
INSERT INTO F_SIEGEL VALUES (32, 'Coude');
INSERT INTO F_SIEGEL VALUES (33, 'Avant-bras');
INSERT INTO F_SIEGEL VALUES (34, 'Poignet');
INSERT INTO F_SIEGEL VALUES (35, 'Main');
INSERT INTO F_SIEGEL VALUES (36, 'Pouce');
INSERT INTO F_SIEGEL VALUES (37, 'Doigt(s)');
/* 50-69 lower limbs. */
INSERT INTO F_SIEGEL VALUES (50, 'Hanche');
INSERT INTO F_SIEGEL VALUES (51, 'Cuisse');
INSERT INTO F_SIEGEL VALUES (52, 'Genou');
INSERT INTO F_SIEGEL VALUES (53, 'Jambe');
INSERT INTO F_SIEGEL VALUES (54, 'Cheville');
INSERT INTO F_SIEGEL VALUES (55, 'Pied');
INSERT INTO F_SIEGEL VALUES (56, 'Orteil(s)');
/* 70-79 multiple seats; 80-99 other. */
INSERT INTO F_SIEGEL VALUES (70, 'Localisations multiples');
INSERT INTO F_SIEGEL VALUES (80, 'Lésions internes');
INSERT INTO F_SIEGEL VALUES (81, 'Siège non précisé');

/* --------------------------------------------------- lesion natures (F_NATL) */
INSERT INTO F_NATL VALUES (1,  'Contusion, hématome');
INSERT INTO F_NATL VALUES (2,  'Plaie');
INSERT INTO F_NATL VALUES (3,  'Ecorchure, éraflure');
INSERT INTO F_NATL VALUES (4,  'Entorse');
INSERT INTO F_NATL VALUES (5,  'Luxation');
INSERT INTO F_NATL VALUES (6,  'Fracture');
INSERT INTO F_NATL VALUES (7,  'Traumatisme crânien');
INSERT INTO F_NATL VALUES (8,  'Brûlure');
INSERT INTO F_NATL VALUES (9,  'Piqûre, morsure');
INSERT INTO F_NATL VALUES (10, 'Corps étranger');
INSERT INTO F_NATL VALUES (11, 'Douleur sans lésion apparente');
INSERT INTO F_NATL VALUES (12, 'Lésions multiples');
INSERT INTO F_NATL VALUES (13, 'Autre nature de lésion');

/* ------------------------------------------------------ vaccines (F_VACC) */
INSERT INTO F_VACC VALUES (1,  'B.C.G.', NULL);
INSERT INTO F_VACC VALUES (2,  'Test tuberculinique', 'F');
INSERT INTO F_VACC VALUES (3,  'Diphtérie', NULL);
INSERT INTO F_VACC VALUES (4,  'Tétanos', NULL);
INSERT INTO F_VACC VALUES (5,  'Poliomyélite', NULL);
INSERT INTO F_VACC VALUES (6,  'Coqueluche', NULL);
INSERT INTO F_VACC VALUES (7,  'D.T. Coq', 'F');
INSERT INTO F_VACC VALUES (8,  'D.T. Polio injectable', 'F');
INSERT INTO F_VACC VALUES (9,  'Polio buccal', 'F');
INSERT INTO F_VACC VALUES (10, 'D.T.P.', NULL);
INSERT INTO F_VACC VALUES (11, 'Rougeole', NULL);
INSERT INTO F_VACC VALUES (12, 'Oreillons', NULL);
INSERT INTO F_VACC VALUES (13, 'Rubéole', NULL);
INSERT INTO F_VACC VALUES (14, 'Rougeole - Rubéole', 'F');
INSERT INTO F_VACC VALUES (15, 'Typhoïde', 'F');
INSERT INTO F_VACC VALUES (16, 'Fièvre jaune', 'F');
INSERT INTO F_VACC VALUES (17, 'R.O.R.', NULL);
INSERT INTO F_VACC VALUES (18, 'Hépatite A', 'F');
INSERT INTO F_VACC VALUES (19, 'Hépatite B', NULL);
INSERT INTO F_VACC VALUES (20, 'Grippe (ancienne codification)', 'F');
INSERT INTO F_VACC VALUES (21, 'Méningite A + C', 'F');
INSERT INTO F_VACC VALUES (22, 'Méningocoque C', NULL);
INSERT INTO F_VACC VALUES (23, 'Tétravac', 'F');
INSERT INTO F_VACC VALUES (24, 'D.T.Coq.P.', NULL);
INSERT INTO F_VACC VALUES (25, 'Grippe', NULL);
INSERT INTO F_VACC VALUES (26, 'Haemophilus Influenzae de type B', NULL);
INSERT INTO F_VACC VALUES (27, 'Papillomavirus (H.P.V.)', NULL);
INSERT INTO F_VACC VALUES (28, 'Pneumocoque', NULL);

/* ----------------------------------------- themes of educational actions */
INSERT INTO F_THEME VALUES (1,  'Alimentation, nutrition', NULL);
INSERT INTO F_THEME VALUES (2,  'Hygiène corporelle', NULL);
INSERT INTO F_THEME VALUES (3,  'Sommeil', NULL);
INSERT INTO F_THEME VALUES (4,  'Tabac', NULL);
INSERT INTO F_THEME VALUES (5,  'Alcool', NULL);
INSERT INTO F_THEME VALUES (6,  'Cannabis et autres drogues', NULL);
INSERT INTO F_THEME VALUES (7,  'Education à la sexualité', NULL);
INSERT INTO F_THEME VALUES (8,  'Contraception', NULL);
INSERT INTO F_THEME VALUES (9,  'Prévention du VIH et des IST', NULL);
INSERT INTO F_THEME VALUES (10, 'Gestes de premiers secours', NULL);
INSERT INTO F_THEME VALUES (11, 'Santé bucco-dentaire', NULL);
INSERT INTO F_THEME VALUES (12, 'Harcèlement, violences', NULL);
INSERT INTO F_THEME VALUES (13, 'Estime de soi, bien-être', NULL);
INSERT INTO F_THEME VALUES (14, 'Activité physique', NULL);
INSERT INTO F_THEME VALUES (15, 'Ecrans et réseaux sociaux', NULL);
INSERT INTO F_THEME VALUES (16, 'Puberté', NULL);
INSERT INTO F_THEME VALUES (17, 'Vaccination', NULL);
INSERT INTO F_THEME VALUES (18, 'Conduites à risques (ancien thème)', 'F');

COMMIT;
